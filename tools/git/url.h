// Remote URL handling that must happen before libgit2 sees a URL: spotting the
// ssh transport (which would receive the basic-auth secret as an ssh
// password), splitting user information off a URL so its password travels
// only through the credential callback, and scrubbing credentials out of
// texts that reach users.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "interp/base/result.h"

namespace corvane::tools::git {

// True for URLs that libgit2 would reach over ssh: the schemes "ssh://",
// "ssh+git://" and "git+ssh://", and the scp-like form "[user@]host:path"
// (a colon before any slash, with no "scheme://").
bool is_ssh_url(std::string_view url);

// Fails with the refusal text for an ssh URL; succeeds for any other.
goi::Status refuse_ssh(std::string_view url);

// A URL with its user information taken apart. For "http://u:p%40ss@h/x",
// url is "http://u@h/x", user "u" and password "p@ss" (percent-decoded).
// A URL without user information comes back unchanged with both empty.
struct SplitUrl {
    std::string url;                      // the URL without its password
    std::optional<std::string> user;      // user name from the URL, if any
    std::optional<std::string> password;  // password from the URL, if any
};
SplitUrl split_user_info(std::string_view url);

// The URL with its whole user information ("user:password@") removed.
std::string without_user_info(std::string_view url);

// text with the user information of every "scheme://user[:password]@host"
// inside it removed, for error texts that quote URLs.
std::string scrub_credentials(std::string_view text);

}  // namespace corvane::tools::git
