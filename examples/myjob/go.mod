module example.com/myjob

go 1.22
