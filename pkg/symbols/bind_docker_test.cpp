// The Docker handles and records as scripts see them: every method's Go
// type against the toolbox's tables, every record member's name, type,
// offset and tag against the C++ records, the map descriptors the records
// are made with, and the thunks called on a VM stack (with a host io.Writer
// standing in for a script's).
#include "pkg/symbols/bind_docker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/vm/test_support.h"
#include "tools/docker/docker_containers.h"
#include "tools/docker/docker_images.h"
#include "tools/docker/netip.h"
#include "tools/docker/record_types.h"
#include "tools/docker/records.h"
#include "tools/docker/test_support.h"
#include "tools/tools/tools.h"

namespace corvane::symbols {
namespace {

namespace bind = goi::bind;
namespace dk = corvane::tools::docker;
using goi::vm::Word;
using goi::vm::testing::run;

// A byte sink with Go's Write, as a host type: fails or panics on demand.
struct Sink {
    // Filled by copying, so a test can read the bytes after the writing call's own buffer is gone.
    go::Slice<std::uint8_t> got;
    // Counts entries into Write, whatever the outcome; tests use it to tell a write that failed
    // inside the method from one that never reached it.
    long calls = 0;
    long mode = 0;  // 0: take all, 1: return an error, 2: panic
};

// The tuple stands for Go's two results, (int, error), which gives the method the shape that
// io.Writer asks for. An empty bind::Error is a nil error.
std::tuple<long, bind::Error> sink_write(Sink* s, go::Slice<std::uint8_t> b) {
    // Counted before the mode is looked at, so failing and panicking calls count too.
    ++s->calls;
    if (s->mode == 1) return {0, goi::stdlib::errors::make("disk full")};
    // Thrown as a host panic, so it reaches GoWriter as a panic of the method and not as an error
    // result.
    if (s->mode == 2) throw bind::HostPanic("sink broke");
    for (go::Int i = 0; i < b.len; ++i) dk::append(s->got, b.ptr[i]);
    return {b.len, bind::Error{}};
}

// Registers the bindings under test and two helper functions that reach GoWriter from C++. The
// symbol pointers refer into a static table, so they stay usable after the constructor's locals
// are gone.
struct Table {
    bind::SymbolTable t;
    const bind::Symbol* write_via = nullptr;
    const bind::Symbol* write_sink = nullptr;
    // The Docker types are registered first, because their map descriptors must be installed
    // before a test makes any record.
    Table() {
        bind::Package tools(t, "corvane/tools/tools");
        bind_docker_types(tools);
        // The helpers go into a table of their own, so t holds just what bind_docker_types adds.
        bind::SymbolTable scratch;
        bind::Package test(scratch, "example.com/sink/sink");
        // This registration is also what gives Sink its type descriptor; boxing a *Sink as an
        // io.Writer depends on it.
        test.handle<Sink>("Sink").method("Write", &sink_write);
        // Writes each text through a GoWriter, then lets its fault surface.
        test.func("WriteVia", [](goi::stdlib::io::Writer w, go::String a, go::String b) {
            // The writer lives on this binding's stack, as an operation's destination does. Both
            // writes run before surface(), so the second one meets any fault that the first one
            // left pending.
            GoWriter g(w.value);
            auto r1 = g.write(a.view());
            auto r2 = g.write(b.view());
            // With a fault pending this raises the panic, and the two error texts below are never
            // returned: the caller sees a panicked exit instead of results.
            g.surface();
            go::String e1 = go::String::from(r1.ok() ? "" : r1.error().message());
            go::String e2 = go::String::from(r2.ok() ? "" : r2.error().message());
            return std::make_tuple(e1, e2);
        });
        // Writes a text into the toolbox sink.
        test.func("WriteSink", [](go::String a) {
            // Goes through the global sink without a null check, so a test must have set a logger
            // before it calls this.
            auto r = corvane::tools::log->write(a.view());
            return go::String::from(r.ok() ? "" : r.error().message());
        });
        // The symbols must outlive scratch, which ends with this constructor. They are copied into
        // a static table and the pointers are taken from the copy, not from scratch.
        static bind::SymbolTable keep;
        keep = scratch;
        write_via = &keep.find("example.com/sink")->symbols.at("WriteVia");
        write_sink = &keep.find("example.com/sink")->symbols.at("WriteSink");
    }
};

// Built on the first call and never freed, so registration happens once per process however many
// tests run, and references into the table hold from one test to the next.
Table& table() {
    static Table* t = new Table();
    return *t;
}

// Searches the methods by exact name and gives null when there is none. Only some callers check
// for that; the ones that go straight to the function need a name that is known to exist.
const bind::MethodDesc* method(const bind::TypeDesc* d, std::string_view name) {
    for (const auto& m : d->methods)
        if (m.name == name) return &m;
    return nullptr;
}

TEST(DockerBinding, HandleMethodsHaveTheToolboxTypes) {
    table();
    const auto& syms = table().t.find("corvane/tools")->symbols;
    EXPECT_EQ(syms.at("Docker").type->string(), "func() *tools.docker");
    EXPECT_EQ(syms.at("SetLogger").type->string(), "func(io.Writer)");
    struct Case {
        const bind::TypeDesc* type;
        std::map<std::string, std::string> methods;
    } cases[] = {
        {bind::type_desc<dk::Docker>(),
         {{"ContainerList", "func() ([]*tools.dockerContainer, error)"},
          {"ContainerGetByID", "func(string) (*tools.dockerContainer, error)"},
          {"ContainerGetByName", "func(string) (*tools.dockerContainer, error)"},
          {"ContainerNew", "func(string) *tools.dockerContainer"},
          {"Image", "func() *tools.dockerImage"}}},
        {bind::type_desc<dk::Container>(),
         {{"ID", "func() string"},
          {"Name", "func() string"},
          {"Config", "func() *container.Config"},
          {"HostConfig", "func() *container.HostConfig"},
          {"NetworkConfig", "func() *network.NetworkingConfig"},
          {"Exec", "func()"},
          {"AddPort", "func(string, string, string) error"},
          {"Create", "func() error"},
          {"Start", "func() error"},
          {"Stop", "func() error"},
          {"Remove", "func() error"},
          {"State", "func() (string, error)"},
          {"Wait", "func(time.Duration) (int64, error)"},
          {"Logs", "func(io.Writer, io.Writer) error"},
          {"Run", "func(io.Writer, io.Writer, time.Duration) (int64, error)"}}},
        {bind::type_desc<dk::Image>(),
         {{"Auth", "func(string)"},
          {"Build", "func(string, string, string) error"},
          {"Tag", "func(string, string) error"},
          {"Push", "func(string) error"},
          {"Remove", "func(string) error"},
          {"Pull", "func(string, time.Duration) error"}}},
    };
    // The count is compared before the names. Equal counts with every expected name found mean the
    // type has no further method, so an addition to the binding fails here until it is listed
    // above.
    for (const Case& c : cases) {
        EXPECT_EQ(c.type->pkg_path, "corvane/tools");
        ASSERT_EQ(c.type->methods.size(), c.methods.size()) << c.type->name;
        for (const auto& [name, sig] : c.methods) {
            const bind::MethodDesc* m = method(c.type, name);
            ASSERT_NE(m, nullptr) << c.type->name << "." << name;
            EXPECT_EQ(m->signature->string(), sig) << c.type->name << "." << name;
            // The function's own name has Go's form for a pointer method, for instance
            // "tools.(*docker).ContainerList", which is the receiver type's name put between the
            // fixed parts.
            EXPECT_EQ(std::string(m->fn->name), "tools.(*" + c.type->name + ")." + name);
        }
    }
    // Handles are unexported types and add no symbol: the table holds the
    // two package functions only.
    EXPECT_EQ(syms.size(), 2u);
    // The struct text pins the order and types of the handle's members, unexported names included,
    // as a script would see them printed.
    EXPECT_EQ(bind::type_desc<dk::Container>()->underlying->string(),
              "struct { docker *tools.docker; id string; name string; config *container.Config; "
              "hostconfig *container.HostConfig; network *network.NetworkingConfig }");
}

// The type text records_fields.h gives, as Go's type strings print it.
std::string go_spelling(std::string t) {
    // An alias has no name of its own in a Go type string, so the port types must be compared by
    // what they stand for. The third entry differs only in the space that Go prints before the
    // braces of an empty struct.
    static const std::map<std::string, std::string> aliases = {
        {"network.PortSet", "map[network.Port]struct {}"},
        {"network.PortMap", "map[network.Port][]network.PortBinding"},
        {"map[string]struct{}", "map[string]struct {}"},
    };
    // In Go os.FileMode is an alias of fs.FileMode, so the expected text is taken from the bound
    // type instead of being fixed here.
    if (t == "os.FileMode")
        return docker_type("fs.FileMode")->string();  // whichever the standard library binds
    auto it = aliases.find(t);
    return it == aliases.end() ? t : it->second;
}

// Scripts read and write these records in place, so a member that is off by even a few bytes would
// corrupt its neighbours. Each offset is therefore checked twice: against Go's layout rule, and
// against the C++ record.
TEST(DockerBinding, RecordsHaveTheGoMembersAtTheCppOffsets) {
    table();
    std::size_t records = 0;
    for (const auto& [name, fields] : dk::all_record_fields()) {
        const bind::TypeDesc* d = docker_type(name);
        ASSERT_NE(d, nullptr) << name;
        ASSERT_EQ(d->kind, bind::TypeDesc::Kind::Named);
        EXPECT_EQ(d->pkg_name + "." + d->name, name);
        EXPECT_TRUE(d->methods.empty());
        // Holds the fields without the "_" padding, so that index i here and index i in the C++
        // field table mean the same member.
        std::vector<const bind::FieldDesc*> named;
        // Go lays the struct out from its field types alone: that layout
        // must put every field (padding included) where the C++ one is.
        std::size_t at = 0;
        for (const auto& f : d->underlying->fields) {
            std::size_t a = f.type->align();
            // Rounds up to the next multiple of the alignment: with at = 9 and a = 8 it gives (9 +
            // 7) / 8 * 8 = 16, while at = 16 stays 16.
            at = (at + a - 1) / a * a;
            // Padding fields are checked as well. A padding field of the wrong size shows up at
            // the next field, whose computed offset no longer agrees.
            EXPECT_EQ(f.offset, at) << name << "." << f.name;
            at += f.type->size();
            if (f.name != "_") named.push_back(&f);
        }
        // Must stop the test on a mismatch, because the loop below indexes named by positions of
        // the C++ table.
        ASSERT_EQ(named.size(), fields.size()) << name;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            SCOPED_TRACE(name + "." + fields[i].go_name);
            EXPECT_EQ(named[i]->name, fields[i].go_name);
            // Together with the walk above this closes the circle: the described offset equals
            // both the one Go would choose and the one C++ chose.
            EXPECT_EQ(named[i]->offset, fields[i].offset);
            EXPECT_EQ(named[i]->type->string(), go_spelling(fields[i].go_type));
            EXPECT_EQ(named[i]->embedded, (fields[i].flags & dk::kEmbedded) != 0);
            // Go leaves the package path of a field empty when the field is exported, so this says
            // that scripts can reach every member.
            EXPECT_TRUE(named[i]->pkg_path.empty());
        }
        ++records;
    }
    // Fixes the number of records, so an empty or shortened table cannot pass by giving the loop
    // nothing to check. Adding a record means changing this number.
    EXPECT_EQ(records, 22u);
    // Offsets alone say nothing about padding after the last member. The total size does, and it
    // matters when records are allocated, copied or placed in a slice.
    struct Size {
        const char* name;
        std::size_t size;
    } sizes[] = {{"container.Config", sizeof(dk::Config)},
                 {"container.HostConfig", sizeof(dk::HostConfig)},
                 {"container.Resources", sizeof(dk::Resources)},
                 {"network.NetworkingConfig", sizeof(dk::NetworkingConfig)},
                 {"network.EndpointSettings", sizeof(dk::EndpointSettings)},
                 {"network.PortBinding", sizeof(dk::PortBinding)},
                 {"mount.Mount", sizeof(dk::Mount)},
                 {"netip.Addr", sizeof(dk::NetipAddr)}};
    for (const Size& s : sizes)
        EXPECT_EQ(bind::runtime_type(docker_type(s.name))->size, s.size) << s.name;
    EXPECT_EQ(docker_type("container.Config")->pkg_path, kContainerPath);
    EXPECT_EQ(docker_type("network.Port")->underlying->string(), "string");
    // Go prints byte as uint8, since the two are one type.
    EXPECT_EQ(docker_type("network.HardwareAddr")->underlying->string(), "[]uint8");
}

TEST(DockerBinding, TagsFollowTheApiKeys) {
    table();
    auto tag = [](const char* rec, const char* field) {
        for (const auto& f : docker_type(rec)->underlying->fields)
            if (f.name == field) return f.tag;
        // A value no tag can have, so a misspelled field name cannot pass for a field with an
        // empty tag.
        return std::string("<none>");
    };
    // With no tag, Go's JSON encoder uses the field name itself as the key.
    EXPECT_EQ(tag("container.Config", "Image"), "");
    // Nothing before the comma keeps the field name as the key and adds only the option.
    EXPECT_EQ(tag("container.Config", "Healthcheck"), "json:\",omitempty\"");
    // A key is spelled out where it differs from the Go name, here only in the case of two
    // letters.
    EXPECT_EQ(tag("container.Resources", "CPUShares"), "json:\"CpuShares\"");
    EXPECT_EQ(tag("container.HostConfig", "DNS"), "json:\"Dns\"");
    EXPECT_EQ(tag("container.HostConfig", "Resources"), "");
    EXPECT_EQ(tag("network.EndpointIPAMConfig", "IPv4Address"), "json:\",omitzero\"");
    EXPECT_EQ(tag("network.PortBinding", "HostIp"), "");
}

TEST(DockerBinding, AddrHasValueMethods) {
    table();
    const bind::TypeDesc* addr = docker_type("netip.Addr");
    // Looking the type up by its Go name and by its C++ type must give the same descriptor, or one
    // address type would count as two.
    ASSERT_EQ(addr, bind::type_desc<dk::NetipAddr>());
    std::set<std::string> names;
    for (const auto& m : addr->methods) {
        names.insert(m.name);
        // Methods with a pointer receiver would belong to *netip.Addr alone, and an address held
        // by value in an interface would then lack them.
        EXPECT_FALSE(m.pointer_receiver) << m.name;
    }
    EXPECT_EQ(names, (std::set<std::string>{"Is4", "Is6", "IsValid", "MarshalText", "String"}));
    // The value type has the method table (fmt and JSON find String and
    // MarshalText on a netip.Addr held by value).
    EXPECT_NE(bind::method_of(bind::runtime_type(addr), "String"), nullptr);
    struct Case {
        const char* text;
        const char* string;
        const char* marshal;
    } cases[] = {
        {"::1", "::1", "::1"}, {"10.0.0.7", "10.0.0.7", "10.0.0.7"}, {nullptr, "invalid IP", ""}};
    for (const Case& c : cases) {
        dk::NetipAddr a;
        // The row without text keeps the default-constructed address, Go's zero Addr, which prints
        // as "invalid IP" and marshals to no bytes.
        if (c.text) a = dk::parse_addr(c.text).value();
        // The receiver is passed by value, so the address itself is spread over three argument
        // words instead of being passed as a pointer.
        Word ws[3];
        std::memcpy(ws, &a, sizeof a);
        auto r = run(method(addr, "String")->fn, {ws[0], ws[1], ws[2]});
        ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
        // A string result takes the first two result words, which have the layout of go::String
        // and can be read in place. They belong to r, so they must be read before r is assigned
        // again.
        EXPECT_EQ(reinterpret_cast<const go::String*>(r.results.data())->view(), c.string);
        r = run(method(addr, "MarshalText")->fn, {ws[0], ws[1], ws[2]});
        const auto* b = reinterpret_cast<const go::Slice<std::uint8_t>*>(r.results.data());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->ptr), b->len), c.marshal);
    }
}

// A map carries its type descriptor, so maps made by the toolbox must use the very descriptors
// that scripts see for the same fields.
TEST(DockerBinding, RecordsAreMadeWithTheScriptsMapTypes) {
    table();
    auto field_type = [](const char* rec, const char* field) -> const go::Type* {
        for (const auto& f : docker_type(rec)->underlying->fields)
            if (f.name == field) return bind::runtime_type(f.type);
        return nullptr;
    };
    const dk::RecordTypes& rt = dk::record_types();
    // Compares addresses, not type texts: a second descriptor with an equal name would not do.
    EXPECT_EQ(rt.port_set, field_type("container.Config", "ExposedPorts"));
    EXPECT_EQ(rt.string_set, field_type("container.Config", "Volumes"));
    EXPECT_EQ(rt.string_map, field_type("container.Config", "Labels"));
    EXPECT_EQ(rt.port_map, field_type("container.HostConfig", "PortBindings"));
    EXPECT_EQ(rt.endpoints, field_type("network.NetworkingConfig", "EndpointsConfig"));
    EXPECT_STREQ(rt.port_map->name, "map[network.Port][]network.PortBinding");
    // A new handle's maps are made with them.
    dk::Container* c = dk::container_new(corvane::tools::Docker(), "x");
    EXPECT_EQ(go::map_type(c->config->ExposedPorts.map), rt.port_set);
}

Word w(const void* p) { return reinterpret_cast<Word>(p); }

// A string argument takes two words on the VM stack, in the order of go::String's members. The
// bytes are not copied, only the words that refer to them.
std::vector<Word> str_words(const go::String& s) {
    Word ws[2];
    std::memcpy(ws, &s, sizeof s);
    return {ws[0], ws[1]};
}

// Reads the error that starts at word number at, giving "" for nil. The number is the size of the
// results before it: 0 when the error comes alone, 1 after a handle or an int64, 2 after a string,
// 3 after a slice.
std::string error_at(const std::vector<Word>& r, std::size_t at) {
    bind::Error e;
    // The result words are raw memory and not an Error object, so the bytes are copied into a real
    // one.
    std::memcpy(static_cast<void*>(&e), r.data() + at, sizeof e);
    if (e.is_nil()) return "";
    // Outside a goroutine the Error method cannot run: read errors.New's text.
    EXPECT_STREQ(e.value.type->name, "*errors.errorString");
    // The cast rests on the type name expected above: the interface's data pointer is then the
    // address of an ErrorString.
    return static_cast<const goi::stdlib::errors::ErrorString*>(e.value.data)->s.str();
}

const goi::vm::Function* fn_of(const bind::TypeDesc* d, const char* name) {
    return method(d, name)->fn;
}

TEST(DockerBinding, ContainerThunksWithoutAnEngine) {
    table();
    dk::test::EnvGuard env;
    ::setenv("DOCKER_HOST", "unix:///nonexistent/docker.sock", 1);
    const bind::TypeDesc* dd = bind::type_desc<dk::Docker>();
    const bind::TypeDesc* cd = bind::type_desc<dk::Container>();
    dk::Docker* d = corvane::tools::Docker();
    go::String name = go::String::from("web");
    // A method's receiver is simply its first argument word, with the declared arguments after it.
    std::vector<Word> args = {w(d)};
    for (Word x : str_words(name)) args.push_back(x);
    auto r = run(fn_of(dd, "ContainerNew"), args);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    auto* c = reinterpret_cast<dk::Container*>(r.results[0]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->docker, d);
    EXPECT_EQ(c->name.view(), "web");

    r = run(fn_of(cd, "Config"), {w(c)});
    // The script gets the handle's own record and not a copy, so the fields it sets are the ones
    // the handle goes on to use.
    EXPECT_EQ(r.results[0], w(c->config));
    r = run(fn_of(cd, "Name"), {w(c)});
    EXPECT_EQ(reinterpret_cast<const go::String*>(r.results.data())->view(), "web");

    // AddPort: errors come back as Go errors with the toolbox's text.
    struct Port {
        const char* port;
        const char* addr;
        const char* error;
    } ports[] = {
        {"abc", "127.0.0.1", "invalid port 'abc': invalid syntax"},
        {"", "127.0.0.1", "invalid port: value is empty"},
        {"53/UDP", "127.0.0.1", ""},
    };
    for (const Port& p : ports) {
        std::vector<Word> a = {w(c)};
        // The third argument is the same for all rows, so the port text alone decides the outcome.
        for (const char* s : {p.port, p.addr, "8053"})
            for (Word x : str_words(go::String::from(s))) a.push_back(x);
        r = run(fn_of(cd, "AddPort"), a);
        ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
        EXPECT_EQ(error_at(r.results, 0), p.error) << p.port;
    }
    // Only the last row was accepted. Its "53/UDP" is stored with the protocol in lower case, so a
    // lookup must use "53/udp".
    ASSERT_NE(c->hostconfig->PortBindings.find("53/udp"), nullptr);

    // Create refuses an empty image before any request; an unbound handle's
    // Wait and State fail with the empty-reference error.
    r = run(fn_of(cd, "Create"), {w(c)});
    EXPECT_EQ(error_at(r.results, 0), "config.Image or Image is required");
    // A time.Duration is passed as a count of nanoseconds in one word; this is one second.
    r = run(fn_of(cd, "Wait"), {w(c), 1'000'000'000});
    // The exit code is -1 whenever there is none to report, which keeps it apart from a container
    // that ended with 0.
    EXPECT_EQ(static_cast<std::int64_t>(r.results[0]), -1);
    EXPECT_EQ(error_at(r.results, 1), dk::kEmptyReference);
    r = run(fn_of(cd, "State"), {w(c)});
    EXPECT_EQ(reinterpret_cast<const go::String*>(r.results.data())->len, 0);
    EXPECT_EQ(error_at(r.results, 2), dk::kEmptyReference);

    // A lookup that fails yields a nil handle and the error.
    std::vector<Word> a = {w(d)};
    // A reference made of blanks alone is treated like an empty one, so this fails although the
    // string has length 2.
    for (Word x : str_words(go::String::from("  "))) a.push_back(x);
    r = run(fn_of(dd, "ContainerGetByID"), a);
    EXPECT_EQ(r.results[0], 0u);
    EXPECT_EQ(error_at(r.results, 1), dk::kEmptyReference);

    // Image handles are new on every call, with an empty auth.
    r = run(fn_of(dd, "Image"), {w(d)});
    auto* img = reinterpret_cast<dk::Image*>(r.results[0]);
    EXPECT_EQ(img->docker, d);
    // The first image is still in use here, so a differing address really means a second object.
    EXPECT_EQ(run(fn_of(dd, "Image"), {w(d)}).results[0] == w(img), false);
    a = {w(img)};
    for (Word x : str_words(go::String::from("e30="))) a.push_back(x);
    run(fn_of(bind::type_desc<dk::Image>(), "Auth"), a);
    EXPECT_EQ(img->auth.view(), "e30=");

    // A nil receiver panics as Go's method call on nil does.
    r = run(fn_of(cd, "Create"), {0});
    ASSERT_EQ(r.exit, goi::vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("nil pointer dereference"), std::string::npos) << r.panic;
}

TEST(DockerBinding, ImageReferenceErrorsComeBackBeforeAnyRequest) {
    table();
    dk::test::EnvGuard env;  // no engine: nothing may be sent
    ::setenv("DOCKER_HOST", "unix:///nonexistent/docker.sock", 1);
    const bind::TypeDesc* id = bind::type_desc<dk::Image>();
    dk::Image* img = dk::docker_image(corvane::tools::Docker());
    std::vector<Word> a = {w(img)};
    // A sha256 digest has 64 hexadecimal digits. With a well-formed one, the refusal is about
    // pushing by digest and not about the syntax of the reference.
    for (Word x : str_words(go::String::from("127.0.0.1:5000/app@sha256:" + std::string(64, 'a'))))
        a.push_back(x);
    auto r = run(fn_of(id, "Push"), a);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    EXPECT_EQ(error_at(r.results, 0), "cannot push a digest reference");
    // Push and Pull both begin with the receiver and the reference, so the same words serve again
    // with the timeout added at the end.
    a.push_back(0);  // Pull with a zero timeout
    r = run(fn_of(id, "Pull"), a);
    // The deadline has passed before the call begins. The text also shows that no connection was
    // tried, since the socket does not exist and would have given another error.
    EXPECT_EQ(error_at(r.results, 0), "context deadline exceeded");
}

// A Go-heap Sink boxed as an io.Writer: the words of the interface.
std::vector<Word> writer_words(Sink* s) {
    (void)table();  // registers Sink, also when this test runs on its own
    // The boxed type is *Sink, because Write is bound with a pointer receiver, and the data word
    // is then the pointer itself.
    go::Interface v{bind::runtime_type(bind::pointer_to(bind::type_desc<Sink>())), s};
    return {w(v.type), w(v.data)};
}

// The braces set every member to zero, so a new sink is empty, has no calls and takes all data.
Sink* new_sink() { return new (go::alloc(sizeof(Sink))) Sink{}; }

std::string text_of(const Sink* s) {
    return std::string(reinterpret_cast<const char*>(s->got.ptr), s->got.len);
}

// Calls WriteVia(w, a, b) with w a *Sink boxed as io.Writer (or nil).
goi::vm::testing::RunResult write_via(Sink* s, const char* a, const char* b) {
    (void)table();  // registers Sink, also when this test runs on its own
    // Stays a nil interface when s is null: the type word is null as well as the data word. A
    // typed nil *Sink would be a different case.
    go::Interface v;
    if (s) {
        v.type = bind::runtime_type(bind::pointer_to(bind::type_desc<Sink>()));
        v.data = s;
    }
    // The argument list is six words: two for the interface and two for each string.
    std::vector<Word> args = {w(v.type), w(v.data)};
    for (const char* t : {a, b})
        for (Word x : str_words(go::String::from(t))) args.push_back(x);
    return run(table().write_via->fn, args);
}

TEST(DockerBinding, GoWriterCallsWriteAndKeepsPanicsForTheScript) {
    auto* s = static_cast<Sink*>(go::alloc(sizeof(Sink)));
    new (s) Sink{};
    auto r = write_via(s, "hello ", "world");
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->got.ptr), s->got.len), "hello world");

    s->mode = 1;  // the method's error is the write's error
    r = write_via(s, "a", "b");
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned);
    // The results are two strings in a row, so the first two words are the error text of the first
    // write.
    EXPECT_EQ(reinterpret_cast<const go::String*>(r.results.data())->view(), "disk full");

    s->mode = 2;  // a panic: one call only, then the panic goes on
    // The two rounds before this one made four calls, which would hide the count that matters
    // here.
    s->calls = 0;
    r = write_via(s, "a", "b");
    ASSERT_EQ(r.exit, goi::vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("sink broke"), std::string::npos) << r.panic;
    // WriteVia wrote twice but the method ran once: the second write failed on the pending fault
    // without entering it.
    EXPECT_EQ(s->calls, 1);

    r = write_via(nullptr, "a", "b");  // nil io.Writer
    ASSERT_EQ(r.exit, goi::vm::Exit::Panicked);
    EXPECT_NE(r.panic.find("nil pointer dereference"), std::string::npos) << r.panic;
}

// Runs fn on a stack of an "interpreter" whose cancel flag is flag.
goi::vm::Exit run_on(const goi::vm::Function* fn, std::vector<Word> args,
                     const std::atomic<bool>* flag) {
    goi::vm::install_error_methods();
    goi::vm::Stack* st = goi::vm::Stack::create();
    // Must be set before the function runs, because a writer made by SetLogger takes over the flag
    // of the interpreter that is calling it.
    st->set_cancel_flag(flag);
    if (!goi::vm::push_call(*st, fn->closure, args.data(), static_cast<std::uint32_t>(args.size())))
        return goi::vm::Exit::Fatal;
    return goi::vm::execute(*st);
}

TEST(DockerBinding, ASinkFromAStoppedInterpreterFailsWithTheDeadlineError) {
    const auto& syms = table().t.find("corvane/tools")->symbols;
    // The sink is global to the process, so each test that replaces it puts the earlier one back
    // for the tests after it.
    dk::Writer* before = corvane::tools::log;
    Sink* sink = new_sink();
    // The sink keeps a pointer to this flag, so the flag has to live until the earlier sink is
    // restored at the end of the test.
    std::atomic<bool> stopped{false};
    ASSERT_EQ(run_on(syms.at("SetLogger").fn, writer_words(sink), &stopped),
              goi::vm::Exit::Returned);
    // This write runs on a different stack from the one that called SetLogger. The later refusal
    // can thus come only from the flag of the interpreter that set the sink, not from the one that
    // is writing.
    auto r = run(table().write_sink->fn, str_words(go::String::from("one ")));
    EXPECT_EQ(reinterpret_cast<const go::String*>(r.results.data())->view(), "");
    stopped = true;  // the script that set the sink has ended
    r = run(table().write_sink->fn, str_words(go::String::from("two")));
    EXPECT_EQ(reinterpret_cast<const go::String*>(r.results.data())->view(),
              "context deadline exceeded");
    EXPECT_EQ(text_of(sink), "one ");
    // The refused write never entered the script's method; had it done so, the count would be 2.
    EXPECT_EQ(sink->calls, 1);
    corvane::tools::SetLogger(before);
}

TEST(DockerBindingIntegration, RunThroughTheThunksCopiesLogsToScriptWriters) {
    table();
    dk::test::EnvGuard env;
    dk::test::use_test_engine();
    const bind::TypeDesc* cd = bind::type_desc<dk::Container>();
    dk::Docker* d = corvane::tools::Docker();
    dk::Container* c = dk::container_new(d, dk::test::unique_name("bind-run"));
    c->config->Image = go::String::from(dk::test::base_image());
    // Each stream gets its own text and the exit code is neither 0 nor -1, so swapped writers, a
    // lost code and a failed run can all be told apart.
    go::String cmd[] = {go::String::from("sh"), go::String::from("-c"),
                        go::String::from("echo out; echo err >&2; exit 3")};
    // The record keeps a pointer to the arguments, so they are copied from the local array to the
    // Go heap, where they can live as long as the record does.
    auto* argv = static_cast<go::String*>(go::alloc(sizeof cmd));
    std::copy(std::begin(cmd), std::end(cmd), argv);
    c->config->Cmd = go::Slice<go::String>{argv, 3, 3};

    auto r = run(fn_of(cd, "Create"), {w(c)});
    ASSERT_EQ(error_at(r.results, 0), "");
    // A non-empty id is what binds the handle to a container; the lookups and Run below depend on
    // it.
    ASSERT_GT(c->id.len, 0);

    // The lookups: by ID a new handle on the same container, by name only
    // running containers, and the listing holds it.
    const bind::TypeDesc* dd = bind::type_desc<dk::Docker>();
    std::vector<Word> by = {w(d)};
    for (Word x : str_words(c->id)) by.push_back(x);
    r = run(fn_of(dd, "ContainerGetByID"), by);
    ASSERT_EQ(error_at(r.results, 1), "");
    auto* found = reinterpret_cast<dk::Container*>(r.results[0]);
    ASSERT_NE(found, nullptr);
    // The two handles are separate objects with records of their own, so a change made through one
    // does not show in the other.
    EXPECT_NE(found, c);
    EXPECT_EQ(found->name.view(), c->name.view());
    EXPECT_EQ(found->config->Image.view(), c->config->Image.view());
    by = {w(d)};
    for (Word x : str_words(c->name)) by.push_back(x);
    r = run(fn_of(dd, "ContainerGetByName"), by);
    // The container has been created but not started, so the lookup by name does not find it,
    // though the one by ID just did.
    EXPECT_EQ(r.results[0], 0u);
    EXPECT_EQ(error_at(r.results, 1), dk::kEmptyReference);
    // Other tests' containers may vanish between listing and inspection,
    // which fails a listing as it should: list again then (a container the
    // engine is still removing stays listed for a while on a busy machine).
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        r = run(fn_of(dd, "ContainerList"), {w(d)});
        // Only a container that vanished is worth another try. Success, any other error or the end
        // of the 20 seconds leaves the loop, and the check after it decides.
        if (error_at(r.results, 3).find("No such container") == std::string::npos ||
            std::chrono::steady_clock::now() > give_up)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(error_at(r.results, 3), "");
    // The slice takes the first three result words, which is why the error is read at word 3. It
    // points into r, so r must not be assigned again while the list is in use.
    const auto* list = reinterpret_cast<const go::Slice<dk::Container*>*>(r.results.data());
    bool listed = false;
    for (go::Int i = 0; i < list->len; ++i) listed |= list->ptr[i]->id.view() == c->id.view();
    EXPECT_TRUE(listed);
    Sink* out = new_sink();
    Sink* err = new_sink();
    std::vector<Word> args = {w(c)};
    for (Word x : writer_words(out)) args.push_back(x);
    for (Word x : writer_words(err)) args.push_back(x);
    // The timeout in nanoseconds, 60 seconds. It is the sixth word, after the handle and two
    // writers of two words each.
    args.push_back(60'000'000'000);
    r = run(fn_of(cd, "Run"), args);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    // A program that ends with a non-zero code is a result and not a failure: the code is returned
    // and the error stays nil.
    EXPECT_EQ(static_cast<std::int64_t>(r.results[0]), 3);
    EXPECT_EQ(error_at(r.results, 1), "");
    EXPECT_EQ(text_of(out), "out\n");
    EXPECT_EQ(text_of(err), "err\n");
    EXPECT_EQ(c->id.len, 0);  // removed

    // Unbound now: Run fails at once and writes nothing.
    r = run(fn_of(cd, "Run"), args);
    EXPECT_EQ(static_cast<std::int64_t>(r.results[0]), -1);
    EXPECT_EQ(error_at(r.results, 1), dk::kEmptyReference);
    // One call for each stream, both from the first run, so the second run reached neither writer.
    EXPECT_EQ(out->calls + err->calls, 2);
}

TEST(DockerBindingIntegration, SetLoggerSendsBuildProgressToTheScriptWriter) {
    namespace fs = std::filesystem;
    const auto& syms = table().t.find("corvane/tools")->symbols;
    dk::test::EnvGuard env;
    dk::test::use_test_engine();
    dk::Writer* before = corvane::tools::log;
    Sink* sink = new_sink();
    auto r = run(syms.at("SetLogger").fn, writer_words(sink));
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    // The script's value is not stored as it is: the sink is a GoWriter that wraps it.
    ASSERT_NE(dynamic_cast<GoWriter*>(corvane::tools::log), nullptr);

    fs::path dir = fs::temp_directory_path() / dk::test::unique_name("bind-build");
    fs::create_directories(dir);
    // The stream is a temporary, closed at the end of this statement, so the Dockerfile is
    // complete on disk before Build reads the directory.
    std::ofstream(dir / "Dockerfile")
        << "FROM " << dk::test::base_image() << "\nRUN echo built-by-binding\n";
    const std::string tag = dk::test::unique_name("bind-build") + ":1";
    dk::Image* img = dk::docker_image(corvane::tools::Docker());
    std::vector<Word> args = {w(img)};
    for (const std::string& t : {tag, dir.string(), std::string()})
        for (Word x : str_words(go::String::from(t))) args.push_back(x);
    r = run(fn_of(bind::type_desc<dk::Image>(), "Build"), args);
    ASSERT_EQ(r.exit, goi::vm::Exit::Returned) << r.panic;
    EXPECT_EQ(error_at(r.results, 0), "");
    EXPECT_NE(text_of(sink).find("built-by-binding"), std::string::npos) << text_of(sink);

    // A failing sink write ends the build with that write's error. The
    // engine may go on building after the stream closes, so this build is
    // untagged and fully cached: it leaves nothing behind.
    sink->mode = 1;
    std::vector<Word> untagged = {w(img)};
    for (const std::string& t : {std::string(), dir.string(), std::string()})
        for (Word x : str_words(go::String::from(t))) untagged.push_back(x);
    r = run(fn_of(bind::type_desc<dk::Image>(), "Build"), untagged);
    // The text passes unchanged from the script's Write through the sink to the error that Build
    // returns.
    EXPECT_EQ(error_at(r.results, 0), "disk full");

    // Removes the image that the first build tagged. The sink still fails every write at this
    // point, and Remove is expected to succeed all the same.
    args = {w(img)};
    for (Word x : str_words(go::String::from(tag))) args.push_back(x);
    r = run(fn_of(bind::type_desc<dk::Image>(), "Remove"), args);
    EXPECT_EQ(error_at(r.results, 0), "");

    // Two zero words are a nil io.Writer. No GoWriter is made for it, so the sink becomes a null
    // pointer and not a writer that fails.
    r = run(syms.at("SetLogger").fn, {0, 0});  // nil: stored as no sink
    EXPECT_EQ(corvane::tools::log, nullptr);
    corvane::tools::SetLogger(before);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace corvane::symbols
