// Value-receiver methods for host types (Duration.String, Time.Format,
// FileMode.IsDir), which the binding's TypeBuilder only offers as pointer
// methods: each method is bound twice, as a method of *T (what the method
// tables of T and *T call: the receiver word points at the value in both)
// and as a function of the value (what direct calls pass). Once T's layout
// is closed, finish_value_methods gives T the method table of *T and marks
// the declared methods as value methods.
//
//   std::vector<const vm::Function*> values;
//   {
//       auto b = p.type<Duration>("Duration", bind::basic(go::Kind::Int64));
//       ValueMethods<Duration> m(p, b, "Duration");
//       m.def("String", +[](Duration d) { ... });
//       values = m.values();
//   }  // the builder closes the layout here
//   finish_value_methods<Duration>(values);
#pragma once

#include <string>
#include <typeindex>
#include <vector>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/vm/methods.h"

namespace goi::stdlib {

// Collects the two bindings of each method of T.
template <typename T>
class ValueMethods {
public:
    ValueMethods(bind::Package& p, bind::TypeBuilder<T>& b, std::string go_type)
        : m_pkg(p), m_b(b), m_type(std::move(go_type)) {}

    template <typename R, typename... A>
    ValueMethods& def(const char* name, R (*f)(T, A...)) {
        m_b.method(name, [f](T* self, A... a) -> R { return f(*self, a...); });
        m_values.push_back(m_pkg.make_function(m_pkg.name() + "." + m_type + "." + name,
                                               bind::bind_function([f](T self, A... a) -> R { return f(self, a...); })));
        return *this;
    }

    const std::vector<const vm::Function*>& values() const { return m_values; }

private:
    bind::Package& m_pkg;
    bind::TypeBuilder<T>& m_b;
    std::string m_type;
    std::vector<const vm::Function*> m_values;
};

// Once T's layout is closed (its builder gone): T's method table is *T's,
// and the declared methods take the value.
template <typename T>
void finish_value_methods(const std::vector<const vm::Function*>& values) {
    bind::TypeDesc* d = bind::mutable_registered(typeid(T));
    if (!d || d->methods.size() < values.size() || values.empty() || !d->methods[0].pointer_receiver) return;
    const go::Type* pt = bind::runtime_type(bind::pointer_to(d));
    auto* vt = const_cast<go::Type*>(bind::runtime_type(d));
    // Methods declared after the value methods stay pointer methods: T's
    // table holds only the value methods' entries of *T's.
    std::vector<go::Method> table;
    if (const go::MethodTable* pm = pt->methods) {
        for (std::int32_t i = 0; i < pm->num_methods; ++i) {
            for (std::size_t k = 0; k < values.size(); ++k) {
                if (d->methods[k].name == pm->methods[i].name) {
                    table.push_back(pm->methods[i]);
                    break;
                }
            }
        }
    }
    vt->methods = table.size() == static_cast<std::size_t>(pt->methods ? pt->methods->num_methods : 0)
                      ? pt->methods
                      : vm::make_method_table(table.data(), static_cast<std::int32_t>(table.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        d->methods[i].pointer_receiver = false;
        d->methods[i].fn = values[i];
    }
}

}  // namespace goi::stdlib
