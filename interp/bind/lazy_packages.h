// LazyPackages: host packages whose symbols are made the first time a
// script needs them. Building every package of a large library takes
// milliseconds that a short program never uses, so a library registers
// groups instead: the package keys a group provides, the function that
// fills them, and the groups whose types its signatures use (filled first,
// since a host type must be registered before a signature names it).
//
//   static bind::LazyPackages lib;
//   int io = lib.group({"io/io"}, &bind_io);
//   int os = lib.group({"os/os", "io/fs/fs", "syscall/syscall"}, &bind_os, {io});
//   table.add_lazy(lib);                       // a SymbolTable layer; nothing filled yet
//   table.find("io/fs");                       // fills io, then os
//
// A fill must add exactly the keys its group declares: anything else is a
// programming error and aborts naming the key, so a package can never go
// missing silently. Needs are what makes filling one group cheap, not what
// makes it correct: host code that meets an unregistered C++ type (a need
// left out, or a type only made at run time) fills every library before
// giving up (fill_every_library).
//
// Thread safety: groups are declared at start-up on one thread; find and
// fill_all may then be called from any thread. One fill runs at a time in
// the process (fills may look up other libraries' groups, so one lock for
// all of them cannot deadlock).
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "interp/bind/symbol_table.h"

namespace goi::bind {

class LazyPackages {
public:
    using Fill = void (*)(SymbolTable&);

    LazyPackages();
    ~LazyPackages();
    LazyPackages(const LazyPackages&) = delete;
    LazyPackages& operator=(const LazyPackages&) = delete;

    // Declares a group and returns its number (for later groups' needs).
    // Aborts on an invalid key or a key another group already provides.
    int group(std::vector<std::string> keys, Fill fill, std::vector<int> needs = {});

    // The package with this import path, its group filled on first use; null
    // when no group provides the path.
    const SymbolTable::Package* find(std::string_view path) const;

    // Every declared package as {import path, package name}, filling nothing.
    std::vector<std::pair<std::string, std::string>> names() const;

    // Fills every group (in declaration order) and returns the tables.
    std::vector<const SymbolTable*> fill_all() const;

    // Whether the group providing this import path has been filled (tests).
    bool filled(std::string_view path) const;
    // How many groups have been filled, and how many a lookup of this path
    // fills in a fresh process: its group and all it needs (tests).
    int filled_groups() const;
    int groups_needed(std::string_view path) const;

    // Fills every group of every library alive, except groups being filled
    // on this thread right now.
    static void fill_every_library();

    // Returns once no other thread is filling a group. A host type is
    // registered while its group fills and finished later in that fill, so
    // a lookup on another thread that finds it waits here (package.cpp).
    static void wait_for_other_fills();

private:
    struct Group {
        std::vector<std::string> keys;
        Fill fill = nullptr;
        std::vector<int> needs;
        SymbolTable table;
        std::atomic<bool> done{false};
        bool filling = false;  // under the fill lock
    };
    const SymbolTable& ensure(int g) const;

    mutable std::deque<Group> m_groups;              // stable addresses
    std::map<std::string, int, std::less<>> m_by_path;  // import path -> group
};

}  // namespace goi::bind
