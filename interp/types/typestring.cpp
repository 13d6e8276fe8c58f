// Type strings in the two spellings Go uses: the compiler's messages
// (`struct{X int}`, `interface{M()}`, local types unqualified) and reflect's
// (`struct { X int }`, `interface { M() }`, `main.T`).
#include "interp/constant/value.h"
#include "interp/types/object.h"
#include "interp/types/type.h"

namespace goi::types {

namespace {

// Builds one type string by recursive descent, appending to m_out as it goes. Nested types go back
// through type(), which counts depth, while write() picks the form for each kind. m_style chooses
// between the spellings and m_rel names the package whose types lose their qualifier in the
// checker style.
class Writer {
public:
    Writer(const Package* rel, TypeStyle style) : m_rel(rel), m_style(style) {}

    // Recurse through here rather than through write(), or the nesting goes uncounted.
    void type(const Type* t) {
        if (!t) {
            m_out += "<nil>";
            return;
        }
        // 64 nested levels are written and the 65th becomes "...". Both exits lower the counter
        // again, so siblings such as the fields of a wide struct do not add up.
        if (++m_depth > 64) {  // self-referential expansions: stop, never loop
            m_out += "...";
            --m_depth;
            return;
        }
        write(t);
        --m_depth;
    }

    // Moves the text out, so a Writer serves for one string.
    std::string take() { return std::move(m_out); }

private:
    bool reflect() const { return m_style == TypeStyle::Reflect; }

    void write(const Type* t) {
        switch (t->kind()) {
            case TypeKind::Basic:
                m_out += t->as<Basic>()->name();
                return;
            case TypeKind::Pointer:
                m_out += '*';
                type(t->as<Pointer>()->elem());
                return;
            case TypeKind::Array:
                m_out += '[' + std::to_string(t->as<Array>()->len()) + ']';
                type(t->as<Array>()->elem());
                return;
            case TypeKind::Slice:
                m_out += "[]";
                type(t->as<Slice>()->elem());
                return;
            case TypeKind::Map:
                m_out += "map[";
                type(t->as<Map>()->key());
                m_out += ']';
                type(t->as<Map>()->elem());
                return;
            case TypeKind::Chan: {
                const Chan* c = t->as<Chan>();
                bool paren = false;
                switch (c->dir()) {
                    case ChanDir::Both: {
                        m_out += "chan ";
                        // In Go "chan <-chan int" would parse as chan<- (chan int), so a
                        // receive-only element of a bidirectional channel needs parentheses. An
                        // element that is not written as a channel type gives null here and needs
                        // none.
                        const Chan* ec = c->elem()->as<Chan>();
                        paren = ec && ec->dir() == ChanDir::Recv;
                        break;
                    }
                    case ChanDir::Send: m_out += "chan<- "; break;
                    case ChanDir::Recv: m_out += "<-chan "; break;
                }
                if (paren) m_out += '(';
                type(c->elem());
                if (paren) m_out += ')';
                return;
            }
            case TypeKind::Struct:
                struct_type(t->as<Struct>());
                return;
            case TypeKind::Tuple:
                // A tuple printed on its own keeps its parentheses even with one element, unlike a
                // single result in signature().
                tuple(t->as<Tuple>(), false);
                return;
            case TypeKind::Signature:
                m_out += "func";
                signature(t->as<Signature>());
                return;
            case TypeKind::Interface:
                interface_type(t->as<Interface>());
                return;
            case TypeKind::Union: {
                bool first = true;
                for (const Term& term : t->as<Union>()->terms()) {
                    if (!first) m_out += " | ";
                    first = false;
                    if (term.tilde) m_out += '~';
                    type(term.type);
                }
                return;
            }
            case TypeKind::Named:
                named(t->as<Named>());
                return;
            case TypeKind::TypeParam:
                m_out += t->as<TypeParam>()->obj()->name();
                return;
        }
    }

    void struct_type(const Struct* s) {
        // Handled apart because the general path would leave two spaces between the braces in the
        // reflect style.
        if (s->num_fields() == 0) {
            m_out += reflect() ? "struct {}" : "struct{}";
            return;
        }
        m_out += reflect() ? "struct { " : "struct{";
        for (std::size_t i = 0; i < s->num_fields(); i++) {
            if (i > 0) m_out += "; ";
            Var* f = s->field(i);
            // An embedded field shows just its type, so T embedded prints as struct{T} or struct {
            // main.T }.
            if (!f->embedded()) {
                m_out += f->name();
                m_out += ' ';
            }
            type(f->type());
            if (!s->tag(i).empty()) {
                m_out += ' ';
                m_out += constant::quote(s->tag(i));
            }
        }
        m_out += reflect() ? " }" : "}";
    }

    void tuple(const Tuple* t, bool variadic) {
        m_out += '(';
        for (std::size_t i = 0; i < t->size(); i++) {
            if (i > 0) m_out += ", ";
            const Type* x = t->at(i);
            // The last variadic parameter is stored as a slice, so []string is unwrapped to print
            // ...string. A type that is not a slice is printed whole after the dots.
            if (variadic && i + 1 == t->size()) {
                m_out += "...";
                if (const Slice* s = x->as<Slice>()) x = s->elem();
            }
            type(x);
        }
        m_out += ')';
    }

    // Leaves out the word func so that interface methods can put their name in front, as in
    // Read([]uint8) (int, error). Callers printing a function type write "func" first.
    void signature(const Signature* s) {
        tuple(s->params(), s->variadic());
        const Tuple* r = s->results();
        if (r->size() == 0) return;
        m_out += ' ';
        // One result goes without parentheses; two or more are printed as a tuple.
        if (r->size() == 1) {
            type(r->at(0));
            return;
        }
        tuple(r, false);
    }

    void interface_type(const Interface* it) {
        if (it->empty()) {
            m_out += reflect() ? "interface {}" : "any";
            return;
        }
        if (reflect()) {
            m_out += "interface { ";
            // Walks the complete method set in its own order, whereas the checker style below
            // walks the elements as they were written, methods before embedded types.
            for (std::size_t i = 0; i < it->num_methods(); i++) {
                if (i > 0) m_out += "; ";
                m_out += it->method(i)->name();
                signature(it->method(i)->signature());
            }
            m_out += " }";
            return;
        }
        m_out += "interface{";
        bool first = true;
        if (it->explicit_methods().empty() && it->embeddeds().empty()) {
            // Made without source elements (e.g. comparable's own set).
            if (it->comparable_only()) {
                m_out += "comparable";
                first = false;
            }
        }
        for (Func* m : it->explicit_methods()) {
            if (!first) m_out += "; ";
            first = false;
            m_out += m->name();
            signature(m->signature());
        }
        for (const Type* e : it->embeddeds()) {
            if (!first) m_out += "; ";
            first = false;
            // Goes through type(), so a named embedded interface appears by name and a union
            // appears as its terms.
            type(e);
        }
        m_out += '}';
    }

    void named(const Named* n) {
        const TypeName* obj = n->obj();
        // Predeclared types such as error have no package and are printed bare in both styles.
        const Package* pkg = obj ? obj->pkg() : nullptr;
        if (pkg && (reflect() || pkg != m_rel)) {
            // Within type arguments reflect spells out the full path. For path example.com/other
            // and name other, a type T is other.T at the top level but example.com/other.T inside
            // List[...].
            m_out += m_in_targs && reflect() ? pkg->path() : pkg->name();
            m_out += '.';
        }
        if (obj) m_out += obj->name();
        if (n->is_generic() && !reflect()) {
            // A generic type prints with its parameter list: List[K comparable, V any].
            const auto& tps = n->type_params();
            m_out += '[';
            for (std::size_t i = 0; i < tps.size(); i++) {
                if (i > 0) {
                    // Neighbouring parameters with the same bound share it, as in [K, V any]. A
                    // bound is written when the next one differs: for K comparable, V any the loop
                    // writes " comparable" before ", V", and " any" follows after the loop.
                    if (tps[i]->bound() != tps[i - 1]->bound()) {
                        m_out += ' ';
                        type(tps[i - 1]->bound());
                    }
                    m_out += ", ";
                }
                m_out += tps[i]->obj()->name();
            }
            if (!tps.empty()) {
                m_out += ' ';
                type(tps.back()->bound());
            }
            m_out += ']';
        }
        if (n->is_instance()) {
            m_out += '[';
            // Saved and restored instead of cleared, because arguments nest: after the inner
            // instance in Pair[List[A], B] is closed, B is still a type argument.
            bool saved = m_in_targs;
            m_in_targs = true;
            for (std::size_t i = 0; i < n->type_args().size(); i++) {
                // Reflect separates type arguments with a bare comma, so the space must not be
                // added there.
                if (i > 0) m_out += reflect() ? "," : ", ";
                type(n->type_args()[i]);
            }
            m_in_targs = saved;
            m_out += ']';
        }
    }

    // When null, each type that has a package is printed with its qualifier.
    const Package* m_rel;
    TypeStyle m_style;
    std::string m_out;
    int m_depth = 0;
    bool m_in_targs = false;
};

}  // namespace

// A fresh Writer per call means that no depth or type argument state carries over between strings.
std::string Type::string(const Package* rel, TypeStyle style) const {
    Writer w(rel, style);
    w.type(this);
    return w.take();
}

}  // namespace goi::types
