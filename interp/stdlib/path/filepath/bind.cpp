// Package path/filepath as scripts see it: the lexical functions, Match and
// Glob with ErrBadPattern, Abs over the working directory, and Walk and
// WalkDir calling the script's function in lexical order, with SkipDir.
#include "interp/stdlib/path/filepath/bind.h"

#include "interp/bind/dynamic.h"
#include "interp/bind/package.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/os/bind.h"
#include "interp/stdlib/path/filepath/filepath.h"
#include "interp/stdlib/strings/host.h"

#include <unistd.h>

#include <cerrno>

namespace goi::stdlib {

namespace {

namespace fp = stdlib::filepath;
using bind::Error;

// Carries script calls to the lexical cores and the os binding, turning strings, slices and
// failures into Go values on the way. The two walkers recurse over the entries os_read_dir returns
// and pass errors to the script's function, which decides what happens next: nil goes on, the
// SkipDir sentinel prunes, and another error ends the walk and becomes its result. Sentinels are
// matched by identity, so registration and comparison both use the one object defined here.
struct Sentinels {
    Error bad_pattern, skip_dir;
};
// The members' addresses are registered as script variables, so the object has to outlive
// bind_filepath, which a function static does.
Sentinels& sentinels() {
    static Sentinels s{errors::make("syntax error in pattern"), os_fs_skip_dir()};
    return s;
}

// Compares the type and data words and never the message, as Go's == does for error pointers.
bool is(const Error& e, const Error& sentinel) {
    return e.value.type == sentinel.value.type && e.value.data == sentinel.value.data;
}

go::String str(const std::string& s) { return make_string(s); }

// An empty vector allocates nothing and gives a null pointer with length 0, which is Go's nil
// slice.
go::Slice<go::String> strings_of(const std::vector<std::string>& v) {
    auto n = static_cast<go::Int>(v.size());
    go::Slice<go::String> out{n ? static_cast<go::String*>(go::alloc(sizeof(go::String) * v.size())) : nullptr, n, n};
    for (go::Int i = 0; i < n; ++i) out.ptr[i] = str(v[static_cast<std::size_t>(i)]);
    return out;
}

using WalkFn = bind::Func<Error(go::String, go::Interface, Error)>;

Error walk(go::String path, go::Interface info, WalkFn fn) {
    if (!os_info_is_dir(info)) return fn(path, info, Error{});
    auto [entries, err] = os_read_dir(path);
    // The directory is listed before fn hears of it, so one call reports both the visit and a
    // listing error. walk_dir works the other way round.
    Error err1 = fn(path, info, err);
    // After a failed listing there is nothing to descend into: a nil err1 lets the walk go on with
    // the next sibling.
    if (err || err1) return err1;
    for (go::Int i = 0; i < entries.len; ++i) {
        const go::Method* name_m = bind::method_of(entries[i].type, "Name");
        go::String name = bind::call_method<go::String>(entries[i], name_m);
        go::String file = str(fp::join({path.view(), name.view()}));
        auto [fi, e] = os_lstat(file);
        if (e) {
            Error r = fn(file, fi, e);
            // With no usable info there is nothing to recurse into, so nil and SkipDir both just
            // move on to the next entry.
            if (r && !is(r, sentinels().skip_dir)) return r;
            continue;
        }
        Error r = walk(file, fi, fn);
        // SkipDir from a directory prunes only that directory. From a file it is returned, and the
        // caller one level up, seeing it come from a directory, drops the rest of that directory.
        // If a holds f and g and fn returns SkipDir for a/f, then a/g is not visited and the walk
        // resumes after a.
        if (r && (!os_info_is_dir(fi) || !is(r, sentinels().skip_dir))) return r;
    }
    return {};
}

Error walk_root(go::String root, WalkFn fn) {
    auto [info, err] = os_lstat(root);
    Error r = err ? fn(root, go::Interface{}, err) : walk(root, info, fn);
    // No caller is left to consume a SkipDir that reaches the root, so it ends the walk as
    // success.
    return is(r, sentinels().skip_dir) ? Error{} : r;
}

using WalkDirFn = bind::Func<Error(go::String, go::Interface, Error)>;

bool entry_is_dir(const go::Interface& d) {
    return bind::call_method<bool>(d, bind::method_of(d.type, "IsDir"));
}

Error walk_dir(go::String path, go::Interface d, WalkDirFn fn) {
    // fn runs before the directory is read, so a SkipDir here saves the listing altogether.
    Error err = fn(path, d, Error{});
    if (err || !entry_is_dir(d)) {
        // A directory turns its own SkipDir into nil, while a file's is returned and ends the loop
        // over its siblings in the caller.
        if (is(err, sentinels().skip_dir) && entry_is_dir(d)) return {};
        return err;
    }
    auto [entries, rerr] = os_read_dir(path);
    if (rerr) {
        // This is a second call for the same directory, now with the listing error. If fn returns
        // nil, the loop below still visits whatever entries were returned.
        Error e = fn(path, d, rerr);
        if (e) return is(e, sentinels().skip_dir) && entry_is_dir(d) ? Error{} : e;
    }
    for (go::Int i = 0; i < entries.len; ++i) {
        go::String name = bind::call_method<go::String>(entries[i], bind::method_of(entries[i].type, "Name"));
        Error e = walk_dir(str(fp::join({path.view(), name.view()})), entries[i], fn);
        if (e) {
            // Only a non-directory can pass SkipDir up to here. With entries x, y and z, a SkipDir
            // for file y leaves z unvisited, and this directory still returns nil.
            if (is(e, sentinels().skip_dir)) break;
            return e;
        }
    }
    return {};
}

Error walk_dir_root(go::String root, WalkDirFn fn) {
    auto [info, err] = os_lstat(root);
    // The root was not found by a listing, so its entry is built from the lstat result.
    Error r = err ? fn(root, go::Interface{}, err) : walk_dir(root, os_dir_entry_of(root, info), fn);
    return is(r, sentinels().skip_dir) ? Error{} : r;
}

}  // namespace

void bind_filepath(bind::SymbolTable& t) {
    bind::Package p(t, "path/filepath/filepath");
    Sentinels& s = sentinels();
    p.var("ErrBadPattern", &s.bad_pattern);
    p.var("SkipDir", &s.skip_dir);
    p.rune_constant("Separator", '/');
    p.rune_constant("ListSeparator", ':');
    p.func("Clean", [](go::String v) { return str(fp::clean(v.view())); })
        .variadic("Join", [](go::Slice<go::String> elems) {
            std::vector<std::string_view> v;
            for (go::Int i = 0; i < elems.len; ++i) v.push_back(elems[i].view());
            return str(fp::join(v));
        })
        .func("Split", [](go::String v) {
            auto [d, f] = fp::split(v.view());
            return std::make_tuple(str(d), str(f));
        })
        .func("Base", [](go::String v) { return str(fp::base(v.view())); })
        .func("Dir", [](go::String v) { return str(fp::dir(v.view())); })
        .func("Ext", [](go::String v) { return str(fp::ext(v.view())); })
        .func("IsAbs", [](go::String v) { return fp::is_abs(v.view()); })
        .func("ToSlash", [](go::String v) { return v; })
        .func("FromSlash", [](go::String v) { return v; })
        .func("VolumeName", [](go::String) { return go::String{}; })
        .func("SplitList", [](go::String v) { return strings_of(fp::split_list(v.view())); })
        .func("Abs", [](go::String v) {
            if (fp::is_abs(v.view())) return std::make_tuple(str(fp::clean(v.view())), Error{});
            char buf[4096];
            // getcwd also fails when the directory and its terminating NUL do not fit in buf.
            if (!::getcwd(buf, sizeof buf)) return std::make_tuple(go::String{}, errors::make("getwd failed"));
            return std::make_tuple(str(fp::join({buf, v.view()})), Error{});
        })
        .func("Rel", [](go::String b, go::String targ) {
            std::string out, err;
            if (!fp::rel(b.view(), targ.view(), &out, &err)) return std::make_tuple(go::String{}, errors::make(err));
            return std::make_tuple(str(out), Error{});
        })
        .func("Match", [](go::String pattern, go::String name) {
            bool bad = false;
            bool m = fp::match(pattern.view(), name.view(), &bad);
            // The registered sentinel itself is returned, so a script's comparison with
            // ErrBadPattern holds.
            return std::make_tuple(m, bad ? sentinels().bad_pattern : Error{});
        })
        .func("EvalSymlinks", [](go::String path) {
            std::string out, failed;
            int e = fp::eval_symlinks(path.view(), &out, &failed);
            if (e == 0) return std::make_tuple(str(out), Error{});
            // The errno picks the form of the error: ELOOP becomes a plain text, ENOTDIR a bare
            // errno without a path, and other values a path error that names failed.
            if (e == ELOOP) return std::make_tuple(go::String{}, errors::make("EvalSymlinks: too many links"));
            if (e == ENOTDIR) return std::make_tuple(go::String{}, os_errno_error(e));
            return std::make_tuple(go::String{}, os_path_error("lstat", failed, e));
        })
        .func("Glob", [](go::String pattern) {
            bool bad = false;
            std::vector<std::string> m = fp::glob(pattern.view(), &bad);
            if (bad) return std::make_tuple(go::Slice<go::String>{}, sentinels().bad_pattern);
            // A pattern that matches nothing is not an error: the result is a nil slice and a nil
            // error.
            return std::make_tuple(m.empty() ? go::Slice<go::String>{} : strings_of(m), Error{});
        });
    const bind::TypeDesc* str_d = bind::basic(go::Kind::String);
    const bind::TypeDesc* err_d = bind::error_desc();
    const bind::TypeDesc* walk_fn = bind::func_of({str_d, os_file_info_desc(), err_d}, {err_d});
    const bind::TypeDesc* walk_dir_fn = bind::func_of({str_d, os_dir_entry_desc(), err_d}, {err_d});
    p.type_symbol("WalkFunc", walk_fn);
    bind::BoundFn w = bind::bind_function(&walk_root);
    // The C++ callback types carry info and entry alike as go::Interface, so WalkFn and WalkDirFn
    // are the same type. The signature written out here is what tells FileInfo from DirEntry, and
    // it is set before the function is added.
    w.signature = bind::func_of({str_d, walk_fn}, {err_d});
    p.add_function("Walk", w);
    bind::BoundFn wd = bind::bind_function(&walk_dir_root);
    wd.signature = bind::func_of({str_d, walk_dir_fn}, {err_d});
    p.add_function("WalkDir", wd);
}

}  // namespace goi::stdlib
