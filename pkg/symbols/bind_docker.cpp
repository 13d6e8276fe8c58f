// The Docker handles and records as scripts see them. The records keep the
// Go layout of tools/docker (records.h); their member lists come from
// all_record_fields(), so each field is described once, there. Types of
// other packages that the records use (time.Duration, fs.FileMode,
// netip.Addr) are the standard library's own when it binds them, so that
// `cfg.Healthcheck.Interval = 5 * time.Second` type-checks; until it does,
// they are declared here under the same package paths.
#include "pkg/symbols/bind_docker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <typeindex>
#include <vector>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/goroutine.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/scheduler.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/strings/host.h"
#include "interp/vm/call.h"
#include "tools/docker/docker_containers.h"
#include "tools/docker/docker_images.h"
#include "tools/docker/netip.h"
#include "tools/docker/record_types.h"
#include "tools/docker/records.h"
#include "tools/tools/tools.h"

namespace corvane::symbols {

namespace bind = goi::bind;
namespace dk = corvane::tools::docker;
using bind::TypeDesc;

namespace {

// Ends the process for mistakes in the type tables themselves, which no script could handle. Being
// noreturn, it also lets resolve() end without a return value.
[[noreturn]] void die(const std::string& msg) {
    std::fprintf(stderr, "bind_docker: %s\n", msg.c_str());
    std::abort();
}

// Success becomes the nil error. Of a failure only the message text survives, so scripts can
// compare the text but find no wrapped cause.
bind::Error to_error(const goi::Status& st) {
    if (st.ok()) return {};
    return goi::stdlib::errors::make(st.error().message());
}

// Named types by Go name ("container.Config"), filled once.
std::map<std::string, const TypeDesc*, std::less<>>& named() {
    // The transparent comparator lets resolve() and docker_type() search with a string_view
    // without building a string.
    static std::map<std::string, const TypeDesc*, std::less<>> m;
    return m;
}

// "io/fs" gives "fs". Without a slash rfind returns npos, and npos + 1 wraps to 0, so "time" is
// returned whole.
std::string last_element(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A named type of the standard library's table.
const TypeDesc* std_type(const std::string& path, const std::string& name) {
    // A missing package, a missing symbol and a symbol that is not a named type all give nullptr,
    // which callers take as "declare it here".
    const auto* pkg = goi::stdlib::standard_symbols().find(path);
    if (!pkg) return nullptr;
    auto it = pkg->symbols.find(name);
    if (it == pkg->symbols.end() || it->second.kind != bind::Symbol::Kind::Type ||
        it->second.type->kind != TypeDesc::Kind::Named)
        return nullptr;
    return it->second.type;
}

// The standard library's named type when it has one, else one declared here
// with the given underlying type.
const TypeDesc* std_named(const std::string& path, const std::string& name,
                          const TypeDesc* underlying) {
    if (const TypeDesc* d = std_type(path, name)) return d;
    // The new type's package path and name equal the standard ones, so scripts see the same
    // spelling whichever branch supplied it.
    TypeDesc* d = bind::declare_named(path, last_element(path), name);
    d->underlying = underlying;
    return d;
}

// A record type declared for C++ type T; its fields come later.
struct Pending {
    TypeDesc* desc;
    // Kept from the template, where T is still known; the later layout step works from Go names
    // alone.
    std::size_t size, align;
};
std::map<std::string, Pending, std::less<>>& pending() {
    static std::map<std::string, Pending, std::less<>> m;
    return m;
}

template <typename T>
void declare_record(const char* path, const char* name) {
    // Standard layout makes member offsets well defined, and trivial copying and destruction mean
    // a value can be copied as bytes and dropped without running any code.
    static_assert(std::is_standard_layout_v<T> && std::is_trivially_copyable_v<T> &&
                  std::is_trivially_destructible_v<T>);
    const std::string p(path);
    TypeDesc* d = bind::declare_named(p, last_element(p), name);
    // A C++ type maps to one description. Getting back another than the one just declared means
    // that T already had one.
    if (bind::register_type(typeid(T), d) != d)
        die(std::string("record ") + name + " registered twice");
    std::string go_name = last_element(p) + "." + name;
    named()[go_name] = d;
    // Size and alignment come from the C++ compiler, so the finished Go type has to fit the struct
    // the toolbox really uses.
    pending()[go_name] = {d, sizeof(T), alignof(T)};
}

const TypeDesc* empty_struct() {
    static const TypeDesc* e = bind::struct_of({});
    return e;
}

// The description of a Go type as records_fields.h spells it.
const TypeDesc* resolve(std::string_view s) {
    using bind::basic;
    // Peels one prefix per call and recurses on the rest. "map[string]*network.EndpointSettings"
    // has its first ']' at index 10, so the key is "string" and the element
    // "*network.EndpointSettings", which then resolves as a pointer to the named type.
    if (s.starts_with("[]")) return bind::slice_of(resolve(s.substr(2)));
    if (s.starts_with("*")) return bind::pointer_to(resolve(s.substr(1)));
    if (s.starts_with("[2]")) return bind::array_of(resolve(s.substr(3)), 2);
    if (s.starts_with("map[")) {
        // The first ']' ends the key, so a key type must not contain brackets itself; an element
        // type may.
        std::size_t close = s.find(']');
        return bind::map_of(resolve(s.substr(4, close - 4)), resolve(s.substr(close + 1)));
    }
    static const std::map<std::string_view, go::Kind> basics = {
        {"string", go::Kind::String}, {"bool", go::Kind::Bool},     {"int", go::Kind::Int},
        {"int64", go::Kind::Int64},   {"uint", go::Kind::Uint},     {"uint16", go::Kind::Uint16},
        {"uint32", go::Kind::Uint32}, {"uint64", go::Kind::Uint64},
    };
    if (auto it = basics.find(s); it != basics.end()) return basic(it->second);
    if (s == "struct{}") return empty_struct();
    if (s == "os.FileMode") s = "fs.FileMode";  // os.FileMode is an alias
    // Finds only names entered so far, so every named type and alias has to be in the map before
    // the first record's fields are resolved.
    if (auto it = named().find(s); it != named().end()) return it->second;
    die("no Go type for " + std::string(s));
}

// The tag states only what differs from Go's default. A json name equal to the field name with no
// option gives no tag; the same name with omitempty gives json:",omitempty"; another name "x"
// gives json:"x,omitempty". If both flags are set, omitempty wins.
std::string tag_for(const dk::FieldInfo& f) {
    if (f.flags & dk::kEmbedded) return "";
    std::string name = std::strcmp(f.go_name, f.json) != 0 ? f.json : "";
    std::string opts = (f.flags & dk::kOmitEmpty)  ? ",omitempty"
                       : (f.flags & dk::kOmitZero) ? ",omitzero"
                                                   : "";
    if (name.empty() && opts.empty()) return "";
    return "json:\"" + name + opts + "\"";
}

// A method given as a callable taking the receiver first: a nil receiver
// panics as Go's nil dereference before the body runs.
template <typename M, typename Args = typename bind::Signature<M>::Args,
          typename R = typename bind::Signature<M>::Result>
struct NilChecked;
// Splits the callable's argument tuple into receiver and remaining arguments, so that one wrapper
// serves methods of every arity.
template <typename M, typename Self, typename... A, typename R>
struct NilChecked<M, std::tuple<Self*, A...>, R> {
    M m;
    R operator()(Self* self, A... a) const {
        // Comes before the body, which is why the method lambdas below use their receiver without
        // a check.
        if (!self) go::raise(go::ErrorCode::NilDereference);
        return m(self, a...);
    }
};

// A method of host type d with its own Go signature (sig overrides the one
// derived from the C++ types: time.Duration and io.Writer parameters).
template <typename T, typename M>
void method(bind::Package& p, const TypeDesc* d, std::string_view name, M m,
            const TypeDesc* sig = nullptr) {
    bind::BoundFn b = bind::bind_method<T>(NilChecked<M>{m});
    // C++ sees a duration as a plain 64-bit integer; without the override a script would have to
    // pass an int64 where Go's API takes time.Duration.
    if (sig) b.signature = sig;
    bind::MethodDesc md;
    md.name = std::string(name);
    md.signature = b.signature;
    md.pointer_receiver = true;
    // The function's name follows Go's form for pointer methods, as in "netip.(*Addr).Is4".
    md.fn = p.make_function(d->pkg_name + ".(*" + d->name + ")." + std::string(name), b);
    const_cast<TypeDesc*>(d)->methods.push_back(md);
}

// netip.Addr's value methods (String, IsValid, Is4, Is6, MarshalText), so
// that fmt prints a binding as {127.0.0.1 8080} and JSON writes the text.
// Each is bound twice: for *Addr (the method tables of Addr and *Addr call
// it with a pointer to the value) and for the value (direct calls).
void add_addr_methods(TypeDesc* d) {
    bind::SymbolTable scratch;
    bind::Package netip(scratch, "net/netip/netip");
    std::vector<const goi::vm::Function*> values;
    auto def = [&](const char* name, auto f) {
        // The pointer form copies the address out and calls the same body as the value form, so
        // the two cannot differ. Both lists grow in step, which keeps d->methods[i] and values[i]
        // the same method.
        method<dk::NetipAddr>(netip, d, name, [f](dk::NetipAddr* a) { return f(*a); });
        values.push_back(
            netip.make_function(std::string("netip.Addr.") + name,
                                bind::bind_function([f](dk::NetipAddr a) { return f(a); })));
    };
    def("String", [](dk::NetipAddr a) { return go::String::from(dk::addr_string(a)); });
    def("IsValid", [](dk::NetipAddr a) { return a.is_valid(); });
    // The zero address is neither Is4 nor Is6, hence the validity test in both.
    def("Is4", [](dk::NetipAddr a) { return a.is_valid() && a.is4(); });
    def("Is6", [](dk::NetipAddr a) { return a.is_valid() && !a.is4(); });
    def("MarshalText", [](dk::NetipAddr a) {
        return std::make_tuple(goi::stdlib::make_bytes(dk::addr_text(a)), bind::Error{});
    });
    // Order matters here. The runtime table of *Addr is built while the descriptions still hold
    // the pointer functions, and Addr then shares that table. Only afterwards are the descriptions
    // switched to the value functions; switching earlier would let a table that passes a pointer
    // reach functions that expect the value.
    const go::Type* pt = bind::runtime_type(bind::pointer_to(d));
    auto* vt = const_cast<go::Type*>(bind::runtime_type(d));
    vt->methods = pt->methods;
    for (std::size_t i = 0; i < values.size(); ++i) {
        d->methods[i].pointer_receiver = false;
        d->methods[i].fn = values[i];
    }
}

void declare_types() {
    using bind::basic;
    const TypeDesc* str = basic(go::Kind::String);
    // Entered under its Go name because record fields refer to it by that spelling and
    // declare_handles() fetches it for the timeout parameters.
    named()["time.Duration"] = std_named("time", "Duration", basic(go::Kind::Int64));
    // os.FileMode is io/fs's FileMode; the standard library may bind either.
    const TypeDesc* mode = std_type("os", "FileMode");
    named()["fs.FileMode"] = mode ? mode : std_named("io/fs", "FileMode", basic(go::Kind::Uint32));

    // netip.Addr: the standard library's when it binds one of the same size.
    const TypeDesc* addr = std_named("net/netip", "Addr", nullptr);
    if (addr->underlying) {
        // Records embed the C++ address by value, so a standard type of another size would
        // disagree with the offsets taken from those structs.
        if (addr->size() != sizeof(dk::NetipAddr)) die("net/netip.Addr has another layout");
        bind::register_type(typeid(dk::NetipAddr), const_cast<TypeDesc*>(addr));
    } else {
        auto* d = const_cast<TypeDesc*>(addr);
        bind::register_type(typeid(dk::NetipAddr), d);
        auto field = [](const char* n, const TypeDesc* t, std::size_t off) {
            bind::FieldDesc f;
            f.name = n;
            f.type = t;
            f.offset = off;
            // Go treats lower-case fields as private to their package, so each carries the package
            // path that owns it.
            f.pkg_path = "net/netip";
            return f;
        };
        d->fields = {field("hi", basic(go::Kind::Uint64), offsetof(dk::NetipAddr, hi)),
                     field("lo", basic(go::Kind::Uint64), offsetof(dk::NetipAddr, lo)),
                     field("z", basic(go::Kind::UnsafePointer), offsetof(dk::NetipAddr, z))};
        bind::finish_host_type(d, sizeof(dk::NetipAddr), alignof(dk::NetipAddr));
        add_addr_methods(d);
    }
    named()["netip.Addr"] = addr;

    // Named string types of the SDK (and network's []byte address).
    struct Str {
        const char* path;
        const char* name;
    };
    for (const Str& s :
         {Str{kContainerPath, "RestartPolicyMode"}, Str{kContainerPath, "NetworkMode"},
          Str{kContainerPath, "CgroupnsMode"}, Str{kContainerPath, "IpcMode"},
          Str{kContainerPath, "CgroupSpec"}, Str{kContainerPath, "PidMode"},
          Str{kContainerPath, "UTSMode"}, Str{kContainerPath, "UsernsMode"},
          Str{kContainerPath, "Isolation"}, Str{kMountPath, "Propagation"}, Str{kMountPath, "Type"},
          Str{kMountPath, "Consistency"}, Str{kNetworkPath, "Port"}}) {
        // Each becomes a distinct named type over string, not an alias, so scripts must convert a
        // string variable to it, while an untyped constant still fits.
        TypeDesc* d = bind::declare_named(s.path, last_element(s.path), s.name);
        d->underlying = str;
        named()[last_element(s.path) + "." + s.name] = d;
    }
    TypeDesc* hw = bind::declare_named(kNetworkPath, "network", "HardwareAddr");
    hw->underlying = bind::slice_of(basic(go::Kind::Uint8));
    named()["network.HardwareAddr"] = hw;

    // All records are declared before any field is resolved. They can therefore refer to one
    // another, even in circles through pointers, and the order of this list does not matter.
    declare_record<dk::HealthConfig>(kContainerPath, "HealthConfig");
    declare_record<dk::Config>(kContainerPath, "Config");
    declare_record<dk::LogConfig>(kContainerPath, "LogConfig");
    declare_record<dk::RestartPolicy>(kContainerPath, "RestartPolicy");
    declare_record<dk::WeightDevice>(kBlkiodevPath, "WeightDevice");
    declare_record<dk::ThrottleDevice>(kBlkiodevPath, "ThrottleDevice");
    declare_record<dk::DeviceMapping>(kContainerPath, "DeviceMapping");
    declare_record<dk::DeviceRequest>(kContainerPath, "DeviceRequest");
    declare_record<dk::Ulimit>(kContainerPath, "Ulimit");
    declare_record<dk::Resources>(kContainerPath, "Resources");
    declare_record<dk::BindOptions>(kMountPath, "BindOptions");
    declare_record<dk::MountDriver>(kMountPath, "Driver");
    declare_record<dk::VolumeOptions>(kMountPath, "VolumeOptions");
    declare_record<dk::ImageOptions>(kMountPath, "ImageOptions");
    declare_record<dk::TmpfsOptions>(kMountPath, "TmpfsOptions");
    declare_record<dk::ClusterOptions>(kMountPath, "ClusterOptions");
    declare_record<dk::Mount>(kMountPath, "Mount");
    declare_record<dk::PortBinding>(kNetworkPath, "PortBinding");
    declare_record<dk::HostConfig>(kContainerPath, "HostConfig");
    declare_record<dk::EndpointIPAMConfig>(kNetworkPath, "EndpointIPAMConfig");
    declare_record<dk::EndpointSettings>(kNetworkPath, "EndpointSettings");
    declare_record<dk::NetworkingConfig>(kNetworkPath, "NetworkingConfig");

    // PortSet and PortMap are aliases of map types in the SDK.
    const TypeDesc* port = named().at("network.Port");
    // Built after Port and PortBinding exist and before the records are finished, because
    // resolve() looks these names up. Being aliases, they are entered as the bare map types with
    // no named type declared.
    named()["network.PortSet"] = bind::map_of(port, empty_struct());
    named()["network.PortMap"] =
        bind::map_of(port, bind::slice_of(named().at("network.PortBinding")));

    // A record is laid out once every record it holds by value is.
    std::map<std::string, std::vector<dk::FieldInfo>, std::less<>> lists;
    // Indexed by name because finish() may need a record's list long before the loop below reaches
    // it.
    for (auto& [go_name, fields] : dk::all_record_fields()) lists[go_name] = std::move(fields);
    // Lays out one record depth first. A name that is not pending is either finished already, in
    // progress, or not a record, such as netip.Addr, and returns at once.
    std::function<void(const std::string&)> finish = [&](const std::string& go_name) {
        auto it = pending().find(go_name);
        if (it == pending().end()) return;
        auto list = lists.find(go_name);
        if (list == lists.end()) die("record " + go_name + " has no member list");
        // Copied before the erase, which destroys the map entry. Erasing before the fields are
        // visited marks the record as in progress.
        Pending rec = it->second;
        pending().erase(it);
        for (const dk::FieldInfo& f : list->second) {
            bind::FieldDesc fd;
            fd.name = f.go_name;
            fd.type = resolve(f.go_type);
            fd.offset = f.offset;
            fd.tag = tag_for(f);
            fd.embedded = (f.flags & dk::kEmbedded) != 0;
            // Only storage held by value needs its layout first. Array layers are stripped, so a
            // [2] array of a record finishes that record; pointers, slices and maps have a fixed
            // size of their own and stop the descent.
            const TypeDesc* held = fd.type;
            while (held->kind == TypeDesc::Kind::Array) held = held->elem;
            // The recursive calls erase other entries of lists. Iterators of a std::map survive
            // that, so list stays valid for the erase at the end.
            if (held->kind == TypeDesc::Kind::Named) finish(held->pkg_name + "." + held->name);
            rec.desc->fields.push_back(fd);
        }
        // Runs after the field loop, when each record held by value already has its size.
        bind::finish_host_type(rec.desc, rec.size, rec.align);
        lists.erase(list);
    };
    for (const auto& [go_name, fields] : dk::all_record_fields()) {
        // A list still present with nothing pending was never declared by declare_record(). A
        // record finished earlier as part of another has left both maps and passes.
        if (!pending().count(go_name) && lists.count(go_name))
            die("record " + go_name + " has no C++ type here");
        finish(go_name);
    }
    // The opposite mismatch: a declared record that no list described would otherwise stay without
    // fields or size.
    if (!pending().empty()) die("record " + pending().begin()->first + " has no member list");

    // Hands the toolbox the runtime types of the maps inside its records, made from the same
    // descriptions scripts use, so that maps created on either side have the same type.
    dk::RecordTypes rt;
    rt.string_map = bind::runtime_type(resolve("map[string]string"));
    rt.string_set = bind::runtime_type(resolve("map[string]struct{}"));
    rt.port_set = bind::runtime_type(resolve("network.PortSet"));
    rt.port_map = bind::runtime_type(resolve("network.PortMap"));
    rt.endpoints = bind::runtime_type(resolve("map[string]*network.EndpointSettings"));
    dk::set_record_types(rt);
}

// Lets a writer's fault surface once the toolbox operation has returned: a
// panicking Write goes on unwinding the script.
void surface(GoWriter* w) {
    // Accepts null because the toolbox sink may be unset or may not be a GoWriter.
    if (w) w->surface();
}

using goi::stdlib::io::Writer;

// The handle types and their methods.
void declare_handles(bind::Package& p) {
    using dk::Container;
    using dk::Docker;
    using dk::Image;
    const TypeDesc* duration = named().at("time.Duration");
    // These descriptions are used to spell out signatures with durations or writers; the other
    // methods get theirs from their C++ types.
    const TypeDesc* int64 = bind::basic(go::Kind::Int64);
    const TypeDesc* err = bind::error_desc();
    const TypeDesc* writer = bind::type_desc<Writer>();

    // docker.ctx is a context.Context: the standard library's interface when
    // it binds one (same layout as interface {}, which stands in until then).
    const TypeDesc* docker = nullptr;
    // The field is described by hand here because deriving it from the C++ member would give
    // interface {} instead of context.Context. The offset still comes from the C++ struct.
    if (const TypeDesc* context = std_type("context", "Context")) {
        auto b = p.handle<Docker>("docker");
        bind::FieldDesc ctx;
        ctx.name = "ctx";
        ctx.type = context;
        ctx.offset = offsetof(Docker, ctx);
        ctx.pkg_path = p.path();
        bind::mutable_registered(typeid(Docker))->fields.push_back(ctx);
        docker = b.desc();
    } else {
        docker = p.handle<Docker>("docker").field("ctx", &Docker::ctx).desc();
    }
    // Registered after docker, since its fields refer to that handle; the container handle comes
    // last for the same reason.
    const TypeDesc* image = p.handle<Image>("dockerImage")
                                .field("docker", &Image::docker)
                                .field("auth", &Image::auth)
                                .desc();
    const TypeDesc* container = p.handle<Container>("dockerContainer")
                                    .field("docker", &Container::docker)
                                    .field("id", &Container::id)
                                    .field("name", &Container::name)
                                    .field("config", &Container::config)
                                    .field("hostconfig", &Container::hostconfig)
                                    .field("network", &Container::network)
                                    .desc();

    method<Docker>(p, docker, "ContainerList", [](Docker* d) {
        // Lives until the lambda returns, so the scheduler counts this goroutine as blocked for
        // the whole toolbox call.
        BlockingOperation blocking;
        auto r = dk::container_list(d);
        if (!r.ok()) return std::make_tuple(go::Slice<Container*>{}, to_error(r.error()));
        return std::make_tuple(r.value(), bind::Error{});
    });
    // Gives both lookups Go's result pair: a nil container with an error, or the container with a
    // nil error.
    auto lookup = [](goi::Result<Container*> r) {
        if (!r.ok()) return std::make_tuple(static_cast<Container*>(nullptr), to_error(r.error()));
        return std::make_tuple(r.value(), bind::Error{});
    };
    method<Docker>(p, docker, "ContainerGetByID", [lookup](Docker* d, go::String id) {
        BlockingOperation blocking;
        return lookup(dk::container_get_by_id(d, id.view()));
    });
    method<Docker>(p, docker, "ContainerGetByName", [lookup](Docker* d, go::String name) {
        BlockingOperation blocking;
        return lookup(dk::container_get_by_name(d, name.view()));
    });
    // Has neither a blocking scope nor an error result, unlike the two lookups above.
    method<Docker>(p, docker, "ContainerNew",
                   [](Docker* d, go::String name) { return dk::container_new(d, name.view()); });
    method<Docker>(p, docker, "Image", [](Docker* d) { return dk::docker_image(d); });

    method<Container>(p, container, "ID", [](Container* c) { return c->ID(); });
    method<Container>(p, container, "Name", [](Container* c) { return c->Name(); });
    method<Container>(p, container, "Config", [](Container* c) { return c->config; });
    method<Container>(p, container, "HostConfig", [](Container* c) { return c->hostconfig; });
    method<Container>(p, container, "NetworkConfig", [](Container* c) { return c->network; });
    method<Container>(p, container, "Exec", [](Container* c) { c->Exec(); });
    method<Container>(
        p, container, "AddPort",
        [](Container* c, go::String port, go::String address, go::String host_port) {
            // Returns an error value for a failed port, so the script can handle it without a
            // panic.
            return to_error(c->add_port(port.view(), address.view(), host_port.view()));
        });
    method<Container>(p, container, "Create", [](Container* c) {
        BlockingOperation blocking;
        return to_error(c->create());
    });
    method<Container>(p, container, "Start", [](Container* c) {
        BlockingOperation blocking;
        return to_error(c->start());
    });
    method<Container>(p, container, "Stop", [](Container* c) {
        BlockingOperation blocking;
        return to_error(c->stop());
    });
    method<Container>(p, container, "Remove", [](Container* c) {
        BlockingOperation blocking;
        return to_error(c->remove());
    });
    method<Container>(p, container, "State", [](Container* c) {
        BlockingOperation blocking;
        auto r = c->state();
        if (!r.ok()) return std::make_tuple(go::String{}, to_error(r.error()));
        return std::make_tuple(r.value(), bind::Error{});
    });
    method<Container>(
        p, container, "Wait",
        [](Container* c, bind::Int64 timeout) {
            BlockingOperation blocking;
            // Status and error are both passed on as they come, with no branch on failure, so a
            // script gets the status even beside an error.
            dk::ExitResult r = c->wait(timeout);
            return std::make_tuple(static_cast<bind::Int64>(r.status), to_error(r.error));
        },
        bind::func_of({duration}, {int64, err}));
    method<Container>(p, container, "Logs", [](Container* c, Writer out, Writer err_w) {
        // These writers live on the C++ stack for this one call; the sink set by SetLogger has to
        // live longer and is made on the Go heap instead.
        GoWriter o(out.value), e(err_w.value);
        goi::Status st;
        {
            // The inner scope ends the blocking state before surface(), which may throw or raise
            // back into the script. The status is declared outside so that it survives the scope.
            BlockingOperation blocking;
            st = c->logs(o, e);
        }
        // A fault of the first writer leaves the lambda here, so it takes precedence over one of
        // the second. The status is returned only when neither writer faulted; an error that Write
        // merely returned reaches the script through it.
        surface(&o);
        surface(&e);
        return to_error(st);
    });
    method<Container>(
        p, container, "Run",
        [](Container* c, Writer out, Writer err_w, bind::Int64 timeout) {
            GoWriter o(out.value), e(err_w.value);
            dk::ExitResult r;
            {
                // Same scoping as in Logs: the goroutine counts as running again before a writer's
                // panic goes on.
                BlockingOperation blocking;
                r = c->run(o, e, timeout);
            }
            surface(&o);
            surface(&e);
            return std::make_tuple(static_cast<bind::Int64>(r.status), to_error(r.error));
        },
        bind::func_of({writer, writer, duration}, {int64, err}));

    // Image operations read the toolbox sink when they run.
    auto sink_op = [](auto&& op) {
        // Read once, so that a SetLogger call made while the operation runs cannot change which
        // writer is checked for a fault afterwards.
        dk::Writer* sink = corvane::tools::log;
        goi::Status st;
        {
            BlockingOperation blocking;
            st = op(sink);
        }
        // The cast gives null for any other kind of writer and for a null sink, and surface() then
        // does nothing.
        surface(dynamic_cast<GoWriter*>(sink));
        return to_error(st);
    };
    method<Image>(p, image, "Auth", [](Image* i, go::String auth) { i->Auth(auth); });
    method<Image>(
        p, image, "Build", [sink_op](Image* i, go::String tag, go::String path, go::String df) {
            // Capturing by reference is fine here because sink_op calls the lambda before it
            // returns.
            return sink_op(
                [&](dk::Writer* s) { return i->build(tag.view(), path.view(), df.view(), s); });
        });
    method<Image>(p, image, "Tag", [](Image* i, go::String source, go::String target) {
        BlockingOperation blocking;
        return to_error(i->tag(source.view(), target.view()));
    });
    method<Image>(p, image, "Push", [sink_op](Image* i, go::String ref) {
        return sink_op([&](dk::Writer* s) { return i->push(ref.view(), s); });
    });
    method<Image>(p, image, "Remove", [](Image* i, go::String ref) {
        BlockingOperation blocking;
        return to_error(i->remove(ref.view()));
    });
    method<Image>(
        p, image, "Pull",
        [sink_op](Image* i, go::String ref, bind::Int64 timeout) {
            return sink_op([&](dk::Writer* s) { return i->pull(ref.view(), timeout, s); });
        },
        bind::func_of({bind::basic(go::Kind::String), duration}, {err}));
}

}  // namespace

namespace {
// Per thread, so that write() finds the blocking scope it was called under without the toolbox
// having to pass it along.
thread_local go::Scheduler* t_blocking = nullptr;  // innermost BlockingOperation's
}  // namespace

// Scopes can nest: the previous scheduler is remembered and put back by the destructor. Outside a
// goroutine no scheduler is entered.
BlockingOperation::BlockingOperation() : m_prev(t_blocking) {
    if (go::Goroutine* g = go::current_goroutine()) {
        m_sched = g->sched;
        g->sched->enter_blocking();
    }
    t_blocking = static_cast<go::Scheduler*>(m_sched);
}

// Restores the outer scope's scheduler, then undoes this scope's own enter_blocking, so each enter
// is paired with one leave.
BlockingOperation::~BlockingOperation() {
    t_blocking = static_cast<go::Scheduler*>(m_prev);
    if (m_sched) static_cast<go::Scheduler*>(m_sched)->leave_blocking();
}

// A nil Go writer becomes a null pointer, which is how SetLogger(nil) ends up with no sink.
GoWriter* GoWriter::make(go::Interface w) {
    if (w.is_nil()) return nullptr;
    auto* g = new (go::alloc(sizeof(GoWriter))) GoWriter(w);
    // Ties the writer to the script that made it: once that script is cancelled, write() refuses
    // to call its code, even when another goroutine does the logging.
    if (goi::vm::Stack* st = bind::calling_stack()) g->m_owner_stopped = st->cancel_flag();
    return g;
}

void GoWriter::surface() {
    // Cleared before the throw, because nothing after it would run. A long-lived sink is thus
    // usable again, and one fault surfaces once. Panicked resumes the script's own unwinding,
    // while Nil starts a new panic.
    Fault f = m_fault;
    m_fault = Fault::None;
    if (f == Fault::Panicked) throw bind::CallbackExit{};
    if (f == Fault::Nil) go::raise(go::ErrorCode::NilDereference);
}

// Calls the script's Write from inside toolbox code. Faults are never thrown from here: they are
// noted in m_fault and reported as ordinary errors, so the toolbox can finish its operation and
// surface() can raise them later.
goi::Result<std::size_t> GoWriter::write(std::string_view data) {
    // After a fault the script is not called again until surface() has cleared it, which keeps the
    // first fault as the one reported.
    if (m_fault != Fault::None) return goi::Error("write after a failed Write call");
    if (m_owner_stopped && m_owner_stopped->load(std::memory_order_relaxed))
        return goi::Error("context deadline exceeded");
    static const TypeDesc* sig = bind::func_of({bind::slice_of(bind::basic(go::Kind::Uint8))},
                                               {bind::basic(go::Kind::Int), bind::error_desc()});
    // Looked up at the first write and kept, so later writes skip the search. A nil interface has
    // no type, leaves the method null and ends in the Nil fault below.
    if (!m_write && m_value.type) m_write = bind::method_of(m_value.type, "Write", sig);
    const go::Method* m = m_write;
    if (!m) {  // a nil io.Writer: Go's call panics
        m_fault = Fault::Nil;
        return goi::Error("write to a nil io.Writer");
    }
    goi::vm::Stack* stack = bind::calling_stack();
    // A plain error with no fault noted: there is no script on this thread whose panic could go
    // on.
    if (!stack) return goi::Error("write outside a goroutine");
    goi::stdlib::Bytes b = goi::stdlib::make_bytes(data);
    goi::vm::Word args[4];
    // Argument word 0 is the receiver; the byte slice fills words 1 to 3 with pointer, length and
    // capacity. The three result words are the count and the two words of the error.
    args[0] = reinterpret_cast<goi::vm::Word>(m_value.data);
    std::memcpy(args + 1, &b, sizeof b);
    goi::vm::Word res[3] = {};
    const auto* fn = static_cast<const goi::vm::Function*>(m->fn);
    // Script code runs as a goroutine again for the length of the call.
    go::Scheduler* blocked = t_blocking;
    // The enclosing operation told the scheduler that this goroutine is blocked, which is untrue
    // while script code runs. It is entered again after the call so that the scope's destructor
    // still has something to leave. Null means no operation is active.
    if (blocked) blocked->leave_blocking();
    goi::vm::Exit e = goi::vm::call_function(*stack, fn->closure, args, 4, res, 3);
    if (blocked) blocked->enter_blocking();
    // Cancellation is not a panic, so no fault is noted and the operation just ends with this
    // error.
    if (e == goi::vm::Exit::Cancelled) return goi::Error("context deadline exceeded");
    if (e != goi::vm::Exit::Returned) {
        m_fault = Fault::Panicked;
        return goi::Error("write: the script's Write did not return");
    }
    auto n = static_cast<go::Int>(res[0]);
    bind::Error err;
    std::memcpy(static_cast<void*>(&err), res + 1, sizeof err);
    // Checked before the count, so an error from Write wins whatever number came with it. Only its
    // text is kept.
    if (!err.is_nil()) return goi::Error(bind::error_text(err).str());
    // For 5 bytes of data, 3 is handed on as a short write, while 6 or -1 is refused, which also
    // keeps a negative count from turning into a huge size_t.
    if (n < 0 || static_cast<std::size_t>(n) > data.size())
        return goi::Error("invalid write result");
    return static_cast<std::size_t>(n);
}

void bind_docker_types(bind::Package& tools) {
    static std::once_flag once;
    // Types are registered for the whole process, and declaring a record a second time would
    // abort. Later calls therefore add only the two functions below to their package.
    std::call_once(once, [&] {
        goi::stdlib::require_packages({"io", "errors"});
        // Has to precede declare_handles(), which takes time.Duration from the map filled here and
        // whose handles refer to the records.
        declare_types();
        declare_handles(tools);
    });
    tools.func("Docker", &corvane::tools::Docker);
    tools.func("SetLogger", [](Writer w) { corvane::tools::SetLogger(GoWriter::make(w.value)); });
}

// Takes the short Go spelling, such as "container.Config". Gives nullptr for unknown names, and
// for all names until bind_docker_types() has run.
const TypeDesc* docker_type(std::string_view go_name) {
    auto it = named().find(go_name);
    return it == named().end() ? nullptr : it->second;
}

}  // namespace corvane::symbols
