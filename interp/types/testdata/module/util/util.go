// A package of the test module.
package util

const Name string = "util"
