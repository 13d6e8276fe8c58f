module example.com/app // the app

go 1.22
