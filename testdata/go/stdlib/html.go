package main

import (
	"fmt"
	"html"
)

func main() {
	s := `<a href="x?a=1&b=2">'Tom' & "Jerry"</a>`
	e := html.EscapeString(s)
	fmt.Println(e)
	fmt.Println(html.UnescapeString(e) == s)
	for _, t := range []string{"&lt;&gt;&amp;&quot;&#39;", "&aacute; &#225; &#xE1; &#XE1;", "&notin; &notit; &amp &ampx", "&#128; &#0; &#xD800; &#x110000;", "&unknown; & &#; &#x;", "&NotNestedGreaterGreater; &nGt;", "caf&eacute; cr&egrave;me", "no entities"} {
		fmt.Printf("%q -> %q\n", t, html.UnescapeString(t))
	}
}
