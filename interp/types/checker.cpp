// The checker's driver: source package loading (directories, build
// constraints, file-name suffixes, import cycles), the per-package pass
// order, error collection, and operand descriptions for messages.
#include "interp/types/checker.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include <pthread.h>
// With GC_THREADS (set for the whole build) the collector's header makes
// pthread_create register the checking thread: an Importer may allocate
// collected memory (host type descriptors) on it.
#include <gc/gc.h>
// With GC_THREADS (set for the whole build) this header makes
// pthread_create register the checking thread with the collector: host
// importers allocate collected objects on it.
#include <gc/gc.h>
#include <sstream>

#include "interp/syntax/parser.h"
#include "interp/types/checker_impl.h"

namespace goi::types {

namespace fs = std::filesystem;

// A loaded package: its files (and the arenas owning them) and its Info.
struct Checker::Loaded {
    // Stays null until checking ends. A load that fails leaves it null for good, and
    // import_package then hands that null to later importers without a second message.
    Package* pkg = nullptr;
    // True just while check_dir is type-checking this package; import_package reads it to
    // recognise an import cycle.
    bool in_progress = false;
    // Each entry of files lives in one of these arenas, so the arenas must be kept for as long as
    // the syntax trees or an Info that refers to them are in use.
    std::vector<std::unique_ptr<syntax::Arena>> arenas;
    std::vector<const syntax::File*> files;
    Info info;
    // Set by a diagnostic whose text begins with "syntax error"; it makes check_dir stop before
    // type checking.
    bool syntax_errors = false;
};

namespace {

// The process's own file system.
class OsFS final : public SourceFS {
public:
    // False means that dir is not a directory, while an empty directory gives true with no names;
    // import_package uses that difference to tell whether a package exists. Names are appended in
    // whatever order the system yields them, so callers that need an order must sort.
    bool list(const std::string& dir, std::vector<std::string>* names) override {
        std::error_code ec;
        if (!fs::is_directory(dir, ec)) return false;
        for (const auto& entry : fs::directory_iterator(dir, ec))
            if (entry.is_regular_file(ec)) names->push_back(entry.path().filename().string());
        return true;
    }
    // On failure contents is left untouched. Binary mode keeps the bytes as they are on disk, so
    // positions computed from the text match the file.
    bool read(const std::string& path, std::string* contents) override {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::stringstream ss;
        ss << in.rdbuf();
        *contents = ss.str();
        return true;
    }
};

// Holds no state, so all checkers can share it as the default, and module_path uses it directly.
OsFS g_os_fs;

}  // namespace

Checker::Checker(TypeContext& ctx, CheckOptions opts) : m_ctx(ctx), m_opts(std::move(opts)) {
    if (!m_opts.source_fs) m_opts.source_fs = &g_os_fs;
}
// Defined here because Loaded is complete only in this file, and destroying the owned Loaded
// objects needs the full type.
Checker::~Checker() = default;

namespace {

// Runs f on a thread with a large stack: checking recurses with the nesting
// of the source (a chain of ten thousand + is that deep), and no input may
// crash the process. The stack is reserved, not committed, so it costs
// nothing until used. The thread is known to the collector (see above).
//
// The threads are kept and reused: making a thread, then unmapping its
// stack and malloc arena when it ends, costs more than checking a small
// program. One thread per concurrent check; idle ones wait for the next.
class LargeStackThreads {
public:
    // Blocks until f has returned, which is why the worker can hold a bare pointer to the caller's
    // function. The worker goes back on the idle list after its task is finished, with the lock
    // still held from the wait, so no other caller can take it while it is busy.
    void run(const std::function<void()>& f) {
        Worker* w = take();
        if (!w) {
            f();  // no thread to be had: check on this one
            return;
        }
        std::unique_lock lock(m_mu);
        w->task = &f;
        w->cv.notify_one();
        // The done condition is shared by all callers, so a wakeup may be for another caller's
        // task; the predicate on this worker's own task sorts that out.
        m_done_cv.wait(lock, [&] { return w->task == nullptr; });
        m_idle.push_back(w);
    }

private:
    // Each worker has its own condition variable, so notify_one wakes exactly the thread that was
    // given the task. A non-null task means work is assigned or running, and null means idle; the
    // field is read and written under m_mu.
    struct Worker {
        std::condition_variable cv;
        const std::function<void()>* task = nullptr;
    };

    // Returns a worker that is in no list and so belongs to the caller, or null if no thread could
    // be made. The lock covers just the idle list, so a slow thread creation does not hold up
    // other checks.
    Worker* take() {
        {
            std::lock_guard lock(m_mu);
            if (!m_idle.empty()) {
                Worker* w = m_idle.back();
                m_idle.pop_back();
                return w;
            }
        }
        auto* w = new Worker();  // lives as long as its thread: for good
        // 2^30 bytes, or 1 GiB, of address space for each thread.
        constexpr std::size_t kStack = std::size_t(1) << 30;
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_t thread;
        bool ok = pthread_attr_setstacksize(&attr, kStack) == 0 &&
                  pthread_create(&thread, &attr, &LargeStackThreads::main, w) == 0;
        pthread_attr_destroy(&attr);
        if (!ok) {
            // No thread has started, so nothing else refers to the worker yet.
            delete w;
            return nullptr;
        }
        // Nobody joins these threads: they loop for the life of the process, and completion is
        // signalled through task instead.
        pthread_detach(thread);
        return w;
    }

    static void* main(void* arg) {
        auto* w = static_cast<Worker*>(arg);
        LargeStackThreads& pool = instance();
        std::unique_lock lock(pool.m_mu);
        for (;;) {
            // The task may have been set before this new thread first got the lock, in which case
            // the notification is already past. The predicate is tested before sleeping, so such a
            // task is still picked up.
            w->cv.wait(lock, [&] { return w->task != nullptr; });
            const std::function<void()>* f = w->task;
            // The lock is dropped while the task runs; otherwise one check would hold up all other
            // threads and callers of the pool.
            lock.unlock();
            (*f)();
            lock.lock();
            // Clearing task under the lock is the completion signal that run waits for. After this
            // the caller may destroy the function, so f must not be touched again.
            w->task = nullptr;
            pool.m_done_cv.notify_all();
        }
        return nullptr;
    }

public:
    static LargeStackThreads& instance() {
        static auto* pool = new LargeStackThreads();  // never destroyed: its threads outlive main
        return *pool;
    }

private:
    // Guards m_idle and the task field of every worker.
    std::mutex m_mu;
    std::condition_variable m_done_cv;
    std::vector<Worker*> m_idle;
};

void run_with_large_stack(const std::function<void()>& f) { LargeStackThreads::instance().run(f); }

// Marks a thread on which check_files may work directly. It is set inside the task and stays set,
// since the pool's threads are reused for nothing but such checks.
thread_local bool t_on_large_stack = false;

}  // namespace

Package* Checker::check_files(std::string_view path, const std::vector<const syntax::File*>& files,
                              Info* info, syntax::Diagnostics& diags) {
    // The first call moves itself to a large-stack thread and the second, made there, does the
    // work. Packages imported during a check see the flag and are checked on the same stack rather
    // than taking another thread. If run had to fall back to the calling thread, the flag set
    // there also keeps this from recursing without end.
    if (!t_on_large_stack) {
        Package* result = nullptr;
        run_with_large_stack([&] {
            t_on_large_stack = true;
            result = check_files(path, files, info, diags);
        });
        return result;
    }
    // The package clause of the first file gives the name. Without one, the last path element is
    // used: "a/b/c" gives "c", and a path with no slash is taken whole.
    std::string name = files.empty() || !files[0]->package_name
                           ? std::string(path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1))
                           : std::string(files[0]->package_name->value);
    Scope* parent = m_opts.auto_imports ? m_opts.auto_imports : m_ctx.universe();
    Package* pkg = m_ctx.new_package(std::string(path), name, parent);
    // Takes the results when the caller wants none, since PackageChecker writes to its Info in any
    // case; it is dropped on return.
    Info local;
    PackageChecker pc(*this, pkg, info ? info : &local, diags);
    pc.check(files);
    pkg->set_complete();
    return pkg;
}

// Gives the path from the first module directive of dir's go.mod, or "" if the file cannot be read
// or names no module. It reads the process's own file system, whatever source_fs is set to. For
// example, "module example.com/m // note" loses the comment and the blanks and gives
// "example.com/m".
std::string Checker::module_path(const std::string& dir) {
    std::string text;
    if (!g_os_fs.read(dir + "/go.mod", &text)) return "";
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line.compare(i, 6, "module") != 0) continue;
        std::string rest = line.substr(i + 6);
        // The keyword must stand alone, so a line beginning "modules" is not taken for the
        // directive.
        if (!rest.empty() && rest[0] != ' ' && rest[0] != '\t') continue;
        if (auto c = rest.find("//"); c != std::string::npos) rest = rest.substr(0, c);
        std::size_t a = rest.find_first_not_of(" \t");
        if (a == std::string::npos) return "";
        // The carriage return is trimmed too, because getline leaves it on lines that end in CRLF.
        std::size_t b = rest.find_last_not_of(" \t\r");
        std::string path = rest.substr(a, b - a + 1);
        if (path.size() >= 2 && (path.front() == '"' || path.front() == '`')) path = path.substr(1, path.size() - 2);
        return path;
    }
    return "";
}

// Finds the record by pointer identity, in a linear pass. A package that came from the importer
// has a record with an empty Info, and one that was never loaded gives null.
Info* Checker::info_of(const Package* p) const {
    for (auto& [path, l] : m_loaded)
        if (l->pkg == p) return &l->info;
    return nullptr;
}

const std::vector<const syntax::File*>* Checker::files_of(const Package* p) const {
    for (auto& [path, l] : m_loaded)
        if (l->pkg == p) return &l->files;
    return nullptr;
}

// Modules are tried in order and the first match wins, so nested module paths need the longer one
// listed first. With module "example.com/m" at "/w", the path "example.com/m/a" gives "/w/a".
// Paths in no module fall to the source tree under package_root; whether the directory exists is
// not checked here.
std::string Checker::dir_for(std::string_view path) const {
    for (const auto& [mod, dir] : m_opts.modules) {
        if (path == mod) return dir;
        // The slash test keeps module "example.com/m" from claiming "example.com/model".
        if (path.size() > mod.size() && path.starts_with(mod) && path[mod.size()] == '/')
            return dir + std::string(path.substr(mod.size()));
    }
    return m_opts.package_root + "/src/" + std::string(path);
}

// ---- build constraints ---------------------------------------------------

namespace {

const char* const kKnownOS[] = {"aix", "android", "darwin", "dragonfly", "freebsd", "hurd", "illumos",
                                "ios", "js", "linux", "nacl", "netbsd", "openbsd", "plan9", "solaris",
                                "wasip1", "windows", "zos"};
const char* const kKnownArch[] = {"386", "amd64", "amd64p32", "arm", "armbe", "arm64", "arm64be",
                                  "loong64", "mips", "mipsle", "mips64", "mips64le", "mips64p32",
                                  "mips64p32le", "ppc", "ppc64", "ppc64le", "riscv", "riscv64",
                                  "s390", "s390x", "sparc", "sparc64", "wasm"};

bool known(std::string_view s, const char* const* list, std::size_t n) {
    for (std::size_t i = 0; i < n; i++)
        if (s == list[i]) return true;
    return false;
}

// Evaluates a //go:build expression: || && ! ( ) and tags.
class ConstraintEval {
public:
    // Keeps references to both arguments, so the text and the tag function must outlive the
    // evaluator.
    ConstraintEval(std::string_view s, const std::function<bool(std::string_view)>& tag) : m_s(s), m_tag(tag) {}
    // The three parse methods form a recursive descent in order of binding: || loosest, then &&,
    // then !. The result counts only if ok comes back true, which needs the whole text consumed:
    // "linux amd64" stops after the first tag and is rejected.
    bool eval(bool* ok) {
        bool v = or_expr();
        skip();
        *ok = m_ok && m_i == m_s.size();
        return v;
    }

private:
    void skip() {
        while (m_i < m_s.size() && (m_s[m_i] == ' ' || m_s[m_i] == '\t')) m_i++;
    }
    bool or_expr() {
        bool v = and_expr();
        for (;;) {
            skip();
            if (m_s.substr(m_i, 2) != "||") return v;
            m_i += 2;
            // The right side is parsed before the values are combined. Writing the call inside the
            // || would skip it when v is true and leave its text unread.
            bool r = and_expr();
            v = v || r;
        }
    }
    bool and_expr() {
        bool v = not_expr();
        for (;;) {
            skip();
            if (m_s.substr(m_i, 2) != "&&") return v;
            m_i += 2;
            bool r = not_expr();
            v = v && r;
        }
    }
    bool not_expr() {
        skip();
        if (m_i < m_s.size() && m_s[m_i] == '!') {
            m_i++;
            return !not_expr();
        }
        if (m_i < m_s.size() && m_s[m_i] == '(') {
            m_i++;
            bool v = or_expr();
            skip();
            if (m_i < m_s.size() && m_s[m_i] == ')') {
                m_i++;
            } else {
                m_ok = false;
            }
            return v;
        }
        std::size_t start = m_i;
        // The dot belongs to a tag so that release tags such as go1.22 are read as one word.
        while (m_i < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '_' ||
                                    m_s[m_i] == '.'))
            m_i++;
        // No tag where one is required, as in "linux &&" or an empty expression, marks the whole
        // expression as malformed.
        if (start == m_i) {
            m_ok = false;
            return false;
        }
        return m_tag(m_s.substr(start, m_i - start));
    }

    std::string_view m_s;
    const std::function<bool(std::string_view)>& m_tag;
    std::size_t m_i = 0;
    bool m_ok = true;
};

}  // namespace

// Decides whether a file belongs to a linux/amd64 build, first by its name and then by its build
// line. An empty build_line tests the name alone, which lets check_dir reject a file before
// reading it.
bool Checker::file_matches(std::string_view filename, std::string_view build_line) const {
    std::string_view base = filename;
    if (auto slash = base.rfind('/'); slash != std::string_view::npos) base = base.substr(slash + 1);
    if (!base.ends_with(".go") || base.ends_with("_test.go")) return false;
    if (base.starts_with("_") || base.starts_with(".")) return false;
    // name_GOOS_GOARCH.go, name_GOOS.go, name_GOARCH.go
    std::string_view stem = base.substr(0, base.size() - 3);
    std::vector<std::string_view> parts;
    // The bound is inclusive so that a trailing underscore yields a final empty part: "a_" gives
    // "a" and "".
    for (std::size_t i = 0; i <= stem.size();) {
        std::size_t j = stem.find('_', i);
        if (j == std::string_view::npos) j = stem.size();
        parts.push_back(stem.substr(i, j - i));
        i = j + 1;
    }
    auto is_os = [](std::string_view s) { return known(s, kKnownOS, std::size(kKnownOS)); };
    auto is_arch = [](std::string_view s) { return known(s, kKnownArch, std::size(kKnownArch)); };
    std::size_t n = parts.size();
    // A system and architecture pair counts only after some other part, hence at least three
    // parts. "x_linux_arm64.go" gives x, linux, arm64 and is rejected for its architecture. With a
    // single part, as in "windows.go", the name sets no constraint.
    if (n >= 3 && is_os(parts[n - 2]) && is_arch(parts[n - 1])) {
        if (parts[n - 2] != "linux" || parts[n - 1] != "amd64") return false;
    } else if (n >= 2) {
        if (is_os(parts[n - 1]) && parts[n - 1] != "linux") return false;
        if (is_arch(parts[n - 1]) && parts[n - 1] != "amd64") return false;
    }
    if (build_line.empty()) return true;
    std::string_view expr = build_line;
    // Removes the ten characters of the marker; text without the marker is evaluated as it stands.
    if (expr.starts_with("//go:build")) expr.remove_prefix(10);
    std::function<bool(std::string_view)> tag = [this](std::string_view t) {
        if (t == "linux" || t == "amd64" || t == "unix" || t == "gc") return true;
        // Release tags hold from go1.1 up to go1.22, so "go1.21" is true and "go1.23" is false.
        // Text that is not a number converts to 0 and is false as well.
        if (t.starts_with("go1.")) {
            int minor = std::atoi(std::string(t.substr(4)).c_str());
            return minor >= 1 && minor <= 22;
        }
        for (const std::string& b : m_opts.build_tags)
            if (b == t) return true;
        return false;
    };
    bool ok = true;
    bool v = ConstraintEval(expr, tag).eval(&ok);
    // A malformed constraint excludes the file, whatever value was computed for it.
    return ok && v;
}

// Loads, parses and checks the package in dir and records it under path. Null means the package
// could not be checked, and the reason has gone to diags. The record is made at the start, so an
// import of the same path during or after this call finds it.
Package* Checker::check_dir(const std::string& dir, std::string_view path, Info* info,
                            syntax::Diagnostics& diags) {
    auto& slot = m_loaded[std::string(path)];
    if (!slot) slot = std::make_unique<Loaded>();
    // The record is a separate heap object, so this reference stays good while nested imports add
    // entries to m_loaded.
    Loaded& l = *slot;
    std::vector<std::string> names;
    m_opts.source_fs->list(dir, &names);
    // Directory order is arbitrary. Sorting makes runs repeatable, since the first file sets the
    // expected package name and file order decides the order of messages.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (!name.ends_with(".go") || name.ends_with("_test.go")) continue;
        if (!file_matches(name, "")) continue;  // excluded by its name's suffixes
        std::string src;
        if (!m_opts.source_fs->read(dir + "/" + name, &src)) continue;
        auto arena = std::make_unique<syntax::Arena>();
        std::string display = dir + "/" + name;
        // Diagnostics are gathered for each file apart, so those of a file dropped below for its
        // build line or for cgo are never reported.
        syntax::Diagnostics pd;
        const syntax::File* f = syntax::parse_file(*arena, display, src, pd);
        // The build line is known only after parsing, hence this second test. Leaving the loop
        // body here also frees the file's arena.
        if (!file_matches(name, f->build)) continue;
        // Files that use cgo (import "C") are left out: there is no cgo.
        bool cgo = false;
        for (const syntax::Decl* d : f->decls)
            if (auto* imp = syntax::as<syntax::ImportDecl>(d); imp && imp->path && imp->path->value == "\"C\"") cgo = true;
        if (cgo) continue;
        for (const auto& d : pd.list()) diags.add(d.filename, d.pos, d.message);
        for (const auto& d : pd.list())
            if (d.message.rfind("syntax error", 0) == 0) l.syntax_errors = true;
        l.arenas.push_back(std::move(arena));
        l.files.push_back(f);
    }
    // A directory that could not be listed ends here too, because the result of list is not
    // examined and names is then empty.
    if (l.files.empty()) {
        diags.add("", {}, "build constraints exclude all Go files in " + dir);
        return nullptr;
    }
    // Files of another package (e.g. package documentation for main) are
    // an error, as the go tool reports.
    std::vector<const syntax::File*> files;
    std::string pkgname;
    for (const syntax::File* f : l.files) {
        if (!f->package_name) continue;
        std::string n(f->package_name->value);
        // The first file with a package clause sets the name. If a.go says main and b.go says doc,
        // b.go gets the error and is left out of the check, which goes on with a.go; b.go still
        // remains in l.files.
        if (pkgname.empty()) pkgname = n;
        if (n != pkgname) {
            diags.add(std::string(f->filename), f->package_name->pos,
                      "package " + n + "; expected package " + pkgname);
            continue;
        }
        files.push_back(f);
    }
    if (l.syntax_errors) {
        // As the Go compiler, nothing is type-checked after syntax errors.
        return nullptr;
    }
    // Must be set before check_files, which resolves imports: if one of them leads back to this
    // path, import_package sees the flag and reports a cycle instead of recursing.
    l.in_progress = true;
    // When the caller passes an info the results go there, and the record's own Info stays as it
    // was.
    Package* p = check_files(path, files, info ? info : &l.info, diags);
    l.in_progress = false;
    l.pkg = p;
    return p;
}

// Resolves a path in a fixed order: the special names, packages already recorded, the host
// importer, then source directories. Successes and failures are both recorded, so a path is loaded
// once and all importers share the same Package. Callers must expect null.
Package* Checker::import_package(std::string_view path, syntax::Diagnostics& diags, std::string_view from_file,
                                 syntax::Pos pos) {
    if (path == "unsafe") return m_ctx.unsafe_package();
    if (path == "C") {
        diags.add(std::string(from_file), pos, "cgo is not supported");
        return nullptr;
    }
    auto it = m_loaded.find(path);
    if (it != m_loaded.end()) {
        if (it->second->in_progress) {
            diags.add(std::string(from_file), pos, "import cycle not allowed");
            return nullptr;
        }
        return it->second->pkg;
    }
    if (m_opts.importer) {
        // The importer is asked before the source tree, so a package it supplies takes the place
        // of source with the same path. Null from it falls through to the directories.
        if (Package* p = m_opts.importer->import(m_ctx, path)) {
            auto l = std::make_unique<Loaded>();
            l->pkg = p;
            m_loaded.emplace(std::string(path), std::move(l));
            return p;
        }
    }
    std::string dir = dir_for(path);
    std::vector<std::string> probe;
    // Only the existence of the directory matters here; the names are discarded and check_dir
    // lists them again.
    bool found = m_opts.source_fs->list(dir, &probe);
    if (!found) {
        // Packages vendored into the tree (the standard library's golang.org/x).
        std::string vendored = m_opts.package_root + "/src/vendor/" + std::string(path);
        if (m_opts.source_fs->list(vendored, &probe)) {
            dir = vendored;
            found = true;
        }
    }
    if (!found) {
        diags.add(std::string(from_file), pos,
                  "could not import " + std::string(path) + " (package not found)");
        // An empty record makes later imports of this path return null quietly, so the missing
        // package is reported once.
        auto l = std::make_unique<Loaded>();
        m_loaded.emplace(std::string(path), std::move(l));
        return nullptr;
    }
    return check_dir(dir, path, nullptr, diags);
}

// ---- the per-package checker --------------------------------------------

PackageChecker::PackageChecker(Checker& owner, Package* pkg, Info* info, syn::Diagnostics& diags)
    : m_owner(owner), m_ctx(owner.context()), m_pkg(pkg), m_info(info), m_diags(diags) {}

// Runs the passes in dependency order: objects are collected and declared, then methods, then
// bodies, which may refer to any declaration in the package. Unused imports come after the bodies
// because a body can be what uses them. Messages are held back and written out at the end.
void PackageChecker::check(const std::vector<const syn::File*>& files) {
    m_files = files;
    collect_objects(files);
    for (std::size_t i = 0; i < m_pkg_objects.size(); i++) obj_decl(m_pkg_objects[i]);
    resolve_pending(true);
    // Map keys whose type was incomplete where the map type was written.
    std::size_t keys_done = 0;
    auto check_delayed_keys = [&] {
        for (; keys_done < m_delayed_keys.size(); keys_done++) {
            const DelayedKey& k = m_delayed_keys[keys_done];
            // A key whose underlying type is missing or invalid is passed over, so it draws no
            // message about comparability.
            if (k.key->underlying() && !is_invalid(k.key->underlying()) && !comparable(k.key))
                error_in(k.file, k.pos, "invalid map key type " + type_string(k.key));
        }
    };
    check_delayed_keys();
    collect_methods();
    // Function bodies after every package-level declaration.
    for (std::size_t i = 0; i < m_bodies.size(); i++) {
        // A copy, and the loop goes by index, so both stay valid should the list grow while a body
        // is being checked.
        BodyJob job = m_bodies[i];
        // error() reports against m_file, so it must name the body's own file before anything in
        // it is checked.
        m_file = job.file;
        m_decl = job.info;
        Scope* saved = m_scope;
        m_scope = job.file_scope;
        const syn::FuncDecl* d = job.decl;
        Scope* fscope = m_ctx.new_scope(m_scope, Scope::Kind::Func);
        m_info->scopes[d->type] = fscope;
        std::vector<Var*> params, results;
        Var* recv = nullptr;
        // Re-declare the parameters in the body's scope (the signature was
        // computed when the declaration was resolved).
        Scope* s2 = fscope;
        std::vector<TypeParam*> tps = job.fn->type_params();
        const syn::List<syn::Field*>* tpfields = &d->tparams;
        // The TypeParam objects of the resolved signature are declared again rather than new ones
        // made, so T in the body is the identical type to T in the signature.
        for (std::size_t k = 0; k < tps.size() && k < tpfields->size(); k++) {
            if ((*tpfields)[k]->name) declare(s2, (*tpfields)[k]->name, tps[k]->obj());
        }
        if (d->recv) {
            // Receiver type parameters: the names inside T[P, Q].
            const syn::Expr* rt = d->recv->type;
            // The receiver may be written *T[P, Q]; the star is taken off the syntax here and off
            // the type below, so that both sides speak of T.
            if (auto* st = syn::as<syn::StarExpr>(rt)) rt = st->x;
            if (auto* ix = syn::as<syn::IndexExpr>(rt)) {
                const Type* rtype = job.fn->recv() ? job.fn->recv()->type() : nullptr;
                if (rtype && rtype->kind() == TypeKind::Pointer) rtype = rtype->as<Pointer>()->elem();
                const Named* rn = rtype ? rtype->as<Named>() : nullptr;
                for (std::size_t k = 0; k < ix->indices.size(); k++) {
                    auto* nm = syn::as<syn::Name>(ix->indices[k]);
                    if (!nm || !rn || k >= rn->type_params().size()) continue;
                    // Names are matched by position. For type List[T any] and receiver *List[E], E
                    // is declared as a name for List's own parameter T.
                    TypeParam* tp = rn->type_params()[k];
                    if (nm->value == "_") continue;
                    TypeName* alias = m_ctx.make<TypeName>(m_pkg, m_ctx.intern(nm->value), tp);
                    alias->set_pos(file_name(), nm->pos);
                    declare(s2, nm, alias);
                }
            }
        }
        m_scope = fscope;
        // Runs after the type parameters are declared, so that their names are already in fscope
        // when the parameters are worked out again.
        func_type(d->type, fscope, &params, &results, d->recv, &recv);
        if (recv) declare(fscope, d->recv->name, recv);
        func_body(job.fn, d->type, job.fn->signature(), params, results, d->body, fscope);
        m_scope = saved;
        m_decl = nullptr;
    }
    check_delayed_keys();  // those of local types
    // Imports that nothing used.
    for (auto& [pn, decl] : m_imports) {
        if (pn->used()) continue;
        const syn::File* f = nullptr;
        // The import record holds the declaration but not its file, so the file is found by
        // searching for that same pointer.
        for (const syn::File* file : m_files)
            for (const syn::Decl* d : file->decls)
                if (d == decl) f = file;
        std::string path = pn->imported() ? pn->imported()->path() : "";
        std::string msg = "\"" + path + "\" imported";
        // The local name is shown only when it differs from the package's own name and is not a
        // dot import. Importing "math/rand" as r gives: "math/rand" imported as r and not used.
        if (decl->local_name && decl->local_name->value != "." && decl->local_name->value != pn->imported()->name())
            msg += " as " + std::string(decl->local_name->value);
        msg += " and not used";
        error_in(f, decl->path ? decl->path->pos : decl->pos, msg);
    }
    init_order();
    // Comes last so that errors from all passes are sorted together.
    flush_errors();
}

void PackageChecker::error(syn::Pos pos, std::string msg) {
    // While m_errpos is set it overrides the position given, so errors raised in nested work
    // appear at that one place.
    error_in(m_file, m_errpos.known() ? m_errpos : pos, std::move(msg));
}

void PackageChecker::error_in(const syn::File* f, syn::Pos pos, std::string msg) {
    // A file that is null or not in m_files keeps index 0 and so sorts with the first file.
    std::size_t index = 0;
    for (std::size_t i = 0; i < m_files.size(); i++)
        if (m_files[i] == f) index = i;
    std::string file = f ? std::string(f->filename) : std::string();
    // One error per position: later ones there are follow-on errors.
    for (const PendingError& e : m_errors)
        if (e.file == file && e.pos == pos) return;
    m_errors.push_back({file, pos, std::move(msg), index, m_errors.size()});
}

// Moves the held errors to the diagnostics in file order, then by position. An error found early
// in the second file thus follows one found later in the first. The sort is stable, so equal keys
// keep the order in which they were found.
void PackageChecker::flush_errors() {
    std::stable_sort(m_errors.begin(), m_errors.end(), [](const PendingError& a, const PendingError& b) {
        if (a.file_index != b.file_index) return a.file_index < b.file_index;
        return a.pos < b.pos;
    });
    for (const PendingError& e : m_errors) m_diags.add(e.file, e.pos, e.msg);
    m_errors.clear();
}

// Builds the text for an operand as its expression followed by a description in brackets. A
// variable x of type int gives "x (variable of type int)", and a constant x with value 5 gives "x
// (constant 5 of type int)". With no expression text, the description stands without brackets.
std::string PackageChecker::operand_string(const Operand& x) {
    if (x.mode == Mode::NilValue) {
        if (!x.type || is_basic_kind(x.type, BasicKind::UntypedNil)) return "nil";
        return "nil (of type " + type_string(x.type) + ")";
    }
    std::string expr;
    if (x.expr) {
        expr = expr_str(x.expr);
    } else if (x.mode == Mode::TypeExpr) {
        expr = type_string(x.type);
    } else if (x.mode == Mode::Constant) {
        expr = x.val.to_string();
    }
    std::string out;
    if (!expr.empty()) out = expr + " (";
    bool has_type = false;
    switch (x.mode) {
        case Mode::Invalid:
        case Mode::NoValue:
        case Mode::Builtin:
        case Mode::TypeExpr:
            break;
        default:
            if (x.type) {
                // An untyped operand has its type name put before the mode word, and has_type
                // stays false so that no "of type" part follows.
                if (is_untyped(x.type)) {
                    out += std::string(x.type->as<Basic>() ? x.type->as<Basic>()->name() : "untyped");
                    out += ' ';
                    break;
                }
                has_type = true;
            }
    }
    // Indexed by the numeric value of Mode, so the entries must keep the order of that
    // enumeration; a new mode needs its text at the matching place.
    static const char* const kModes[] = {"invalid operand", "no value", "built-in", "type", "constant",
                                         "variable", "map index expression", "value", "comma, ok expression",
                                         "nil"};
    out += kModes[static_cast<int>(x.mode)];
    if (x.mode == Mode::Constant) {
        std::string s = x.val.to_string();
        // The value is left out when it equals the expression text, so a literal 5 is not printed
        // twice.
        if (s != expr) out += " " + s;
    }
    if (has_type) {
        if (!is_invalid(x.type)) {
            const Named* n = x.type->as<Named>();
            out += n && n->is_generic() ? " of generic type " : " of type ";
            out += type_string(x.type);
            if (const TypeParam* tp = x.type->as<TypeParam>()) {
                out += " constrained by ";
                // A type parameter with no recorded bound is described as constrained by any.
                out += tp->bound() ? type_string(tp->bound()) : "any";
            }
        } else {
            out += " with invalid type";
        }
    }
    if (!expr.empty()) out += ")";
    return out;
}

}  // namespace goi::types
