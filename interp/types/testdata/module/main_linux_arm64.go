package main

// Excluded by its file name on linux/amd64.
var broken int = "x"
