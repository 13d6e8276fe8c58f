// The decoder: libyaml's event stream folded into Node trees with an explicit
// stack (no recursion per nesting level), resolving scalars, expanding
// aliases and applying merge keys when a mapping closes.
#include "pkg/yaml/decode.h"

#include <yaml.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include "interp/stdlib/strconv/strconv.h"
#include "pkg/yaml/comments.h"
#include "pkg/yaml/encode.h"
#include "pkg/yaml/resolve.h"
#include "pkg/yaml/utf8.h"

namespace corvane::yaml {
namespace {

// Limit on the nodes that aliases may add by expansion. handle() compares the running total with
// it before copying the anchored tree, so an oversized expansion is refused before its memory is
// spent.
constexpr size_t kMaxAliasNodes = 1000000;
constexpr std::string_view kTagPrefix = "tag:yaml.org,2002:";

// libyaml reports `!!int` with the long prefix in place of `!!`; this puts the short form back,
// which is what scalar_node() compares against. Other tags such as `!local` pass unchanged, and an
// empty string stays empty, meaning that no tag was written.
std::string short_tag(std::string_view tag) {
    if (tag.starts_with(kTagPrefix)) return "!!" + std::string(tag.substr(kTagPrefix.size()));
    return std::string(tag);
}

// The returned names must match the short tags exactly: scalar_node() compares them with the
// written tag to decide whether a value fits, and prints them in its error.
const char* plain_tag(PlainKind k) {
    switch (k) {
        case PlainKind::Null:
            return "!!null";
        case PlainKind::Bool:
            return "!!bool";
        case PlainKind::Int:
            return "!!int";
        case PlainKind::Float:
            return "!!float";
        case PlainKind::Timestamp:
            return "!!timestamp";
        case PlainKind::Merge:
            return "!!merge";
        case PlainKind::String:
            return "!!str";
    }
    return "!!str";
}

// libyaml leaves an absent anchor or tag as a null pointer; turning that into an empty string lets
// callers test for absence with empty().
std::string str(const yaml_char_t* s) {
    return s != nullptr ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

// Counts root itself and everything below it, keeping its own list of nodes to visit so that a
// deep tree does not use up the call stack. For `[x, x]` the result is 3.
size_t count_nodes(const Node& root) {
    size_t n = 0;
    std::vector<const Node*> todo{&root};
    while (!todo.empty()) {
        const Node* x = todo.back();
        todo.pop_back();
        n++;
        for (const Node& c : x->content()) todo.push_back(&c);
    }
    return n;
}

// What makes two keys the same key once decoded (Go's interface equality).
std::string key_identity(const Node& k) {
    // The leading letter keeps kinds apart: the integer 1 gives "i1" and the string "1" gives
    // "s1". String and Binary share "s", so they match when their bytes do. An empty result is
    // reserved for collections, and merge_into() takes it to mean "do not compare".
    switch (k.kind()) {
        case Node::Kind::Null:
            return "n";
        case Node::Kind::Bool:
            return k.as_bool() ? "b1" : "b0";
        case Node::Kind::Int:
            return "i" + std::to_string(k.as_int());
        case Node::Kind::Uint:
            return "u" + std::to_string(k.as_uint());
        case Node::Kind::Float:
            return "f" + format_float(k.as_float());
        case Node::Kind::String:
        case Node::Kind::Binary:
            return "s" + k.text();
        case Node::Kind::Timestamp:
            return "t" + k.text();
        default:
            return "";  // collections are never the same key
    }
}

// Builds the typed node first and sets the text last, so that a value such as `0x1F` carries its
// number and also its spelling. Timestamps and strings start empty because the final set_text()
// supplies their content.
Node make(PlainKind k, const PlainValue& v, std::string text) {
    Node n;
    switch (k) {
        case PlainKind::Null:
            n = Node::null();
            break;
        case PlainKind::Bool:
            n = Node::boolean(v.b);
            break;
        case PlainKind::Int:
            n = v.is_unsigned ? Node::uinteger(v.u) : Node::integer(v.i);
            break;
        case PlainKind::Float:
            n = Node::floating(v.f);
            break;
        case PlainKind::Timestamp:
            n = Node::timestamp("");
            break;
        case PlainKind::Merge:
        case PlainKind::String:
            n = Node::string("");
            break;
    }
    n.set_text(std::move(text));
    return n;
}


// Decides the type of a scalar from its tag, or from its text when it is plain and untagged. The
// `plain` flag matters only without a tag: `!!int "12"` is resolved from its text just like `!!int
// 12`. *merge is only ever set to true here, so the caller must start it at false.
goi::Result<Node> scalar_node(std::string value, const std::string& tag, bool plain, bool* merge) {
    if (tag.empty()) {
        if (!plain) return Node::string(std::move(value));
        PlainValue v;
        PlainKind k = resolve_plain(value, &v);
        if (k == PlainKind::Merge) *merge = true;
        return make(k, v, std::move(value));
    }
    if (tag == "!!str") return Node::string(std::move(value));
    if (tag == "!!binary") {
        std::string bytes;
        // The node holds the decoded bytes, not the Base64 text: `aGVsbG8=` ends up with the text
        // "hello".
        if (!base64_decode(value, &bytes))
            return goi::Error("yaml: !!binary value contains invalid base64 data");
        Node n = Node::binary(std::move(bytes));
        return n;
    }
    static const std::set<std::string> kTyped = {"!!null",  "!!bool",      "!!int",
                                                 "!!float", "!!timestamp", "!!merge"};
    // An unknown tag such as `!local` does not fail and does not trigger resolution, so `!local
    // 12` is the string "12".
    if (kTyped.count(tag) == 0) return Node::string(std::move(value));  // the text itself
    PlainValue v;
    PlainKind k = resolve_plain(value, &v);
    // An integer is accepted where a float is asked for: `!!float 3` resolves to Int 3 and becomes
    // 3.0, with "3" still kept as its text. This must come before the tag comparison below, which
    // would otherwise report a mismatch. Unsigned values are read from v.u, since that is the
    // field make() uses for them too.
    if (tag == "!!float" && k == PlainKind::Int) {
        k = PlainKind::Float;
        v.f = v.is_unsigned ? static_cast<double>(v.u) : static_cast<double>(v.i);
    }
    if (tag == "!!merge" && value == "<<") {
        *merge = true;
        return Node::string(std::move(value));
    }
    // What the text resolves to must now agree with the tag. For `!!int abc` the text resolves to
    // a string, so "!!str" differs from "!!int" and the error names both.
    if (plain_tag(k) != tag)
        return goi::Error("yaml: cannot decode " + std::string(plain_tag(k)) + " `" + value +
                          "` as a " + tag);
    return make(k, v, std::move(value));
}


// Replaces the merge keys of mapping (the entries at merge_keys) by the
// entries of the last one's value, a mapping or a sequence of mappings,
// that the mapping does not set itself.
goi::Status merge_into(Node& mapping, const std::vector<size_t>& merge_keys) {
    // Keys and values alternate in content(): entry i has its key at 2 * i and its value at 2 * i
    // + 1. merge_keys holds entry indexes, not content indexes, and must not be empty because
    // back() is read below.
    std::vector<Node>& c = mapping.content();
    std::vector<bool> is_merge(c.size() / 2, false);
    for (size_t i : merge_keys) is_merge[i] = true;
    // The value is moved out before the loop that moves the ordinary entries; that loop skips
    // merge entries, so the emptied slot is not read again.
    Node merged_value = std::move(c[2 * merge_keys.back() + 1]);
    Node out = Node::mapping();
    // out replaces the whole mapping at the end, so its position and presentation have to be
    // carried over by hand or they would be lost.
    out.set_position(mapping.line(), mapping.column());
    if (const Presentation* p = mapping.presentation()) out.mutable_presentation() = *p;
    std::unordered_set<std::string> present;
    // The mapping's own entries go in first. That gives them precedence over merged ones and also
    // puts them first in the result: `{<<: {x: 1, y: 2}, y: 3}` becomes y: 3, x: 1.
    for (size_t i = 0; i < is_merge.size(); i++) {
        if (is_merge[i]) continue;
        present.insert(key_identity(c[2 * i]));
        out.add(std::move(c[2 * i]), std::move(c[2 * i + 1]));
    }
    auto merge_from = [&](Node& m) -> goi::Status {
        // With presentation, a merged mapping may still hold merge keys of its own; they are
        // applied first, so that its inherited entries are passed on and no `<<` entry is copied
        // into out.
        if (has_merge_keys(m)) m = GOI_TRY(apply_merges(m));
        for (size_t i = 0; i < m.size(); i++) {
            std::string id = key_identity(m.key_at(i));
            // Each merged key is recorded as well, so in a sequence of mappings the earlier one
            // wins: `[{p: 1}, {p: 2, q: 2}]` gives p: 1, q: 2. Collection keys have an empty
            // identity and are added without comparison.
            if (!id.empty() && !present.insert(id).second) continue;
            out.add(m.content()[2 * i], m.content()[2 * i + 1]);
        }
        return {};
    };
    const char* kWantMap = "yaml: map merge requires map or sequence of maps as the value";
    if (merged_value.kind() == Node::Kind::Mapping) {
        GOI_TRY(merge_from(merged_value));
    } else if (merged_value.kind() == Node::Kind::Sequence) {
        for (Node& m : merged_value.content()) {
            if (m.kind() != Node::Kind::Mapping) return goi::Error(kWantMap);
            GOI_TRY(merge_from(m));
        }
    } else {
        return goi::Error(kWantMap);
    }
    // Replaced only on success. After an error the mapping has already had its entries moved out,
    // so callers must discard it, as close_mapping()'s and apply_merges()'s callers do by
    // returning the error.
    mapping = std::move(out);
    return {};
}

// Recognition rests on the recorded tag, not on the text, so a quoted '<<' is an ordinary key. A
// mapping decoded without presentation has no such tags, its merges having been applied when it
// closed.
bool is_merge_key(const Node& k) {
    const Presentation* p = k.presentation();
    return p && k.kind() == Node::Kind::String && p->tag == "!!merge";
}

// A collection being read.
struct Frame {
    Node node;
    // Kept until the end event, because the node can be stored under its anchor only once it is
    // complete.
    std::string anchor;
    std::vector<size_t> merge_keys;  // entry indexes whose key is <<
};

// Turns parser events into documents. step() pulls events and passes them to handle(); a start
// event pushes a Frame, a scalar or alias goes through attach() into the innermost Frame, and an
// end event pops its Frame and attaches the finished collection to the one around it. With no
// Frame open, attach() makes the node a document's root. The text given to the first constructor
// is only viewed, so it must outlive the Builder.
class Builder {
  public:
    Builder(std::string_view text, size_t max_documents, bool presentation)
        : m_max_documents(max_documents), m_presentation(presentation), m_text(text) {
        m_ok = yaml_parser_initialize(&m_parser) != 0;
        if (m_ok)
            yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char*>(text.data()),
                                         text.size());
    }
    // Over a reader: the text is read as the parser asks for it.
    Builder(DocumentStream::ReadFn read, bool presentation)
        : m_max_documents(std::numeric_limits<size_t>::max()), m_presentation(presentation),
          m_read(std::move(read)) {
        m_ok = yaml_parser_initialize(&m_parser) != 0;
        // The parser keeps `this` for its read callback, so a Builder must stay at its address;
        // the deleted copy operations below also rule out moves.
        if (m_ok) yaml_parser_set_input(&m_parser, &Builder::read_handler, this);
    }
    ~Builder() {
        // Deletes the parser only if its initialization succeeded.
        if (m_ok) yaml_parser_delete(&m_parser);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    goi::Result<std::vector<Node>> run() {
        // A document is taken once it has ended, so faults anywhere in it
        // count; the documents after the last one taken are not read.
        while (!m_done && m_docs_ended < m_max_documents) GOI_TRY(step());
        return std::move(m_docs);
    }

    // Reads up to the end of the next document (or of the stream); the
    // documents taken so far are in m_docs. After a failure, every later
    // call fails alike.
    goi::Status step() {
        // The first failure is stored and returned again, since neither the parser nor the
        // half-built stack can be continued from that point.
        if (!m_failure.ok()) return m_failure;
        if (!m_ok) return m_failure = goi::Error("yaml: out of memory");
        // One call handles events until one more document has ended, or the stream has. It may
        // therefore return success without a new document, and callers must look at done() or the
        // documents to tell.
        size_t ended = m_docs_ended;
        while (!m_done && m_docs_ended == ended) {
            yaml_event_t event;
            if (!yaml_parser_parse(&m_parser, &event)) {
                // An exception of the reader (a script's panic) goes on
                // from here, never through libyaml.
                if (m_pending) {
                    // The failure is recorded before the rethrow, so a later call returns an error
                    // instead of going back into the parser. The exchange clears m_pending, so the
                    // exception is thrown once.
                    m_failure = goi::Error("yaml: input error");
                    std::rethrow_exception(std::exchange(m_pending, nullptr));
                }
                if (!m_read_error.empty()) return m_failure = goi::Error("yaml: input error: " + m_read_error);
                return m_failure = parse_error(m_parser);
            }
            m_done = event.type == YAML_STREAM_END_EVENT;
            // The status is held until the event has been deleted, because the event owns memory
            // that an early return would leak.
            goi::Status status = handle(event);
            yaml_event_delete(&event);
            if (!status.ok()) return m_failure = status;
        }
        return {};
    }

    bool done() const { return m_done; }

  private:
    static int read_handler(void* data, unsigned char* buffer, size_t size, size_t* size_read) {
        auto* b = static_cast<Builder*>(data);
        *size_read = 0;
        try {
            std::string error;
            size_t n = b->m_read(reinterpret_cast<char*>(buffer), size, &error);
            // A count larger than the space offered is cut down, since both the append below and
            // the parser would otherwise read past the buffer.
            if (n > size) n = size;
            if (!error.empty()) {
                b->m_read_error = error;
                return 0;
            }
            // The text read so far stays for the comment scan.
            b->m_owned.append(reinterpret_cast<const char*>(buffer), n);
            // Appending may move the string's storage, so the view is taken anew after each read.
            b->m_text = b->m_owned;
            *size_read = n;
            return 1;
        } catch (...) {
            b->m_pending = std::current_exception();
            return 0;
        }
    }

  public:
    std::vector<Node>& docs() { return m_docs; }

  private:
    // The parser's problem, with the line yaml.v3 names: the line of the
    // context the problem arose in, else of the problem itself, counted from
    // 0 for parser errors and from 1 for scanner errors; no line when that
    // count is 0.
    static goi::Error parse_error(const yaml_parser_t& p) {
        if (p.error == YAML_MEMORY_ERROR) return goi::Error("yaml: out of memory");
        std::string problem =
            p.problem != nullptr ? p.problem : "unknown problem parsing YAML content";
        size_t line = 0;
        if (p.context_mark.line != 0) {
            line = p.context_mark.line;
        } else if (p.problem_mark.line != 0) {
            line = p.problem_mark.line;
        }
        if (line != 0 && p.error == YAML_SCANNER_ERROR) line++;
        if (line == 0 || p.error == YAML_READER_ERROR) return goi::Error("yaml: " + problem);
        return goi::Error("yaml: line " + std::to_string(line) + ": " + problem);
    }

    goi::Status handle(const yaml_event_t& e) {
        // libyaml counts lines and columns from 0, while nodes count from 1.
        int line = static_cast<int>(e.start_mark.line) + 1;
        int col = static_cast<int>(e.start_mark.column) + 1;
        switch (e.type) {
            case YAML_SCALAR_EVENT: {
                // Recorded for every scalar, keys included, so that the comment scan knows which
                // ranges are scalar text and not places where a `#` may open a comment.
                if (m_presentation) m_scalar_spans.emplace_back(e.start_mark.index, e.end_mark.index);
                bool merge = false;
                Node n = GOI_TRY(scalar(e, &merge));
                n.set_position(line, col);
                std::string anchor = str(e.data.scalar.anchor);
                if (m_presentation && !anchor.empty()) n.mutable_presentation().anchor = anchor;
                GOI_TRY(remember(anchor, n));
                return attach(std::move(n), merge);
            }
            case YAML_ALIAS_EVENT: {
                std::string name = str(e.data.alias.anchor);
                // The anchor's collection is still open, so its tree is incomplete. This is tested
                // before m_anchors, which could hold an earlier, finished node of the same name.
                if (m_open_anchors.count(name) != 0)
                    return goi::Error("yaml: anchor '" + name + "' value contains itself");
                auto it = m_anchors.find(name);
                if (it == m_anchors.end())
                    return goi::Error("yaml: unknown anchor '" + name + "' referenced");
                // Adds the full size of the expansion, including what aliases inside the anchored
                // node already expanded to, so nested aliases are charged for their real growth.
                m_alias_nodes += it->second.count;
                if (m_alias_nodes > kMaxAliasNodes)
                    return goi::Error("yaml: document contains excessive aliasing");
                bool merge = false;
                if (!m_presentation) return attach(it->second.node, merge);
                // The copy keeps the anchored node's own line and column; where the alias itself
                // stands is recorded apart in alias_line and alias_column.
                Node copy = it->second.node;
                Presentation& p = copy.mutable_presentation();
                p.alias = name;
                p.alias_line = line;
                p.alias_column = col;
                return attach(std::move(copy), merge);
            }
            case YAML_SEQUENCE_START_EVENT:
            case YAML_MAPPING_START_EVENT: {
                // Tested before the push: with kMaxDepth collections open, the next start event is
                // refused.
                if (m_stack.size() >= static_cast<size_t>(kMaxDepth))
                    return goi::Error("yaml: value nested more than " + std::to_string(kMaxDepth) +
                                      " levels deep");
                bool seq = e.type == YAML_SEQUENCE_START_EVENT;
                Frame f;
                f.node = seq ? Node::sequence() : Node::mapping();
                f.node.set_position(line, col);
                f.anchor = str(seq ? e.data.sequence_start.anchor : e.data.mapping_start.anchor);
                if (!f.anchor.empty()) m_open_anchors.insert(f.anchor);
                if (m_presentation) {
                    std::string tag = short_tag(str(seq ? e.data.sequence_start.tag : e.data.mapping_start.tag));
                    bool flow = seq ? e.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE
                                    : e.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE;
                    uint32_t style = (tag.empty() ? 0 : Presentation::kTagged) | (flow ? Presentation::kFlow : 0);
                    // Presentation is created only when there is something to record, so an
                    // untagged block collection without an anchor has none from here.
                    if (style != 0 || !f.anchor.empty()) {
                        Presentation& p = f.node.mutable_presentation();
                        p.style = style;
                        p.tag = tag;
                        p.anchor = f.anchor;
                    }
                }
                m_stack.push_back(std::move(f));
                return {};
            }
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: {
                // libyaml pairs each end event with a start event, so the stack has a Frame to pop
                // here.
                Frame f = std::move(m_stack.back());
                m_stack.pop_back();
                // The mapping is closed before it is remembered, so aliases to it copy a tree
                // whose keys were checked and, without presentation, whose merges are already
                // applied.
                if (f.node.kind() == Node::Kind::Mapping) GOI_TRY(close_mapping(f));
                if (!f.anchor.empty()) m_open_anchors.erase(f.anchor);
                GOI_TRY(remember(f.anchor, f.node));
                bool merge = false;
                return attach(std::move(f.node), merge);
            }
            case YAML_DOCUMENT_START_EVENT:
                // Spans belong to one document; the scan at its end must not see those of the one
                // before.
                m_scalar_spans.clear();
                return {};
            case YAML_DOCUMENT_END_EVENT:
                // Each ended document must leave one node in m_docs, and without a root that is a
                // null.
                if (!m_have_root) m_docs.push_back(Node::null());
                if (m_presentation && m_have_root)
                    attach_comments(m_docs.back(), m_text, e.end_mark.index, m_cursor, m_scalar_spans);
                m_have_root = false;
                m_docs_ended++;
                // Anchors are valid only within their document, so an alias in the next one cannot
                // reach them.
                m_anchors.clear();
                return {};
            default:
                return {};
        }
    }

    goi::Result<Node> scalar(const yaml_event_t& e, bool* merge) {
        // Built from the event's length, not as a C string, so that a zero byte from an escape
        // does not cut the value short.
        std::string value(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length);
        std::string tag = short_tag(str(e.data.scalar.tag));
        bool plain = e.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
        auto typed = scalar_node(std::move(value), tag, plain, merge);
        // A value that does not fit its tag stops a plain decode at once. With presentation it is
        // kept as a string, and the message is stored in `invalid` for later.
        if (!typed.ok() && !m_presentation) return typed.error();
        Node n;
        if (typed.ok()) {
            n = std::move(typed).value();
        } else {
            // A yaml.Node keeps such a scalar; decoding it into a value fails later.
            n = Node::string(std::string(reinterpret_cast<const char*>(e.data.scalar.value), e.data.scalar.length));
            n.mutable_presentation().invalid = typed.error().message();
        }
        // The tag lets is_merge_key() find the key after decoding has finished. Without
        // presentation only the *merge flag carries this, through attach() to the open Frame.
        if (m_presentation && *merge) n.mutable_presentation().tag = "!!merge";
        if (m_presentation) {
            uint32_t style = tag.empty() ? 0 : Presentation::kTagged;
            switch (e.data.scalar.style) {
                case YAML_SINGLE_QUOTED_SCALAR_STYLE: style |= Presentation::kSingleQuoted; break;
                case YAML_DOUBLE_QUOTED_SCALAR_STYLE: style |= Presentation::kDoubleQuoted; break;
                case YAML_LITERAL_SCALAR_STYLE: style |= Presentation::kLiteral; break;
                case YAML_FOLDED_SCALAR_STYLE: style |= Presentation::kFolded; break;
                default: break;
            }
            if (style != 0) {
                Presentation& p = n.mutable_presentation();
                p.style = style;
                if (!tag.empty()) p.tag = tag;
            }
        }
        return n;
    }

    // Copies the node with its size, so each later alias knows its cost without walking the tree.
    // Reusing an anchor name replaces the earlier node for the aliases that follow.
    goi::Status remember(const std::string& anchor, const Node& n) {
        if (anchor.empty()) return {};
        m_anchors[anchor] = Anchored{n, count_nodes(n)};
        return {};
    }

    goi::Status attach(Node n, bool merge_key) {
        if (m_stack.empty()) {
            m_docs.push_back(std::move(n));
            m_have_root = true;
            return {};
        }
        Frame& top = m_stack.back();
        std::vector<Node>& content = top.node.content();
        // An even number of children means that the next one is a key. A `<<` in a value's place
        // or in a sequence is therefore an ordinary string.
        if (top.node.kind() == Node::Kind::Mapping && content.size() % 2 == 0 && merge_key)
            top.merge_keys.push_back(content.size() / 2);
        content.push_back(std::move(n));
        return {};
    }

    // Checks for repeated keys, then applies the last merge key's value.
    goi::Status close_mapping(Frame& f) {
        std::vector<Node>& c = f.node.content();
        std::vector<bool> is_merge(c.size() / 2, false);
        for (size_t i : f.merge_keys) is_merge[i] = true;

        std::map<std::string, int> written;  // key text as written -> line
        std::string errors;
        for (size_t i = 0; i < is_merge.size(); i++) {
            const Node& k = c[2 * i];
            if (!k.is_scalar()) continue;
            // Repeats are found by text, not by value: `'a'` and `a` collide, while `1` and `0x1`
            // do not. Binary keys get their own prefix and do not collide with strings of the same
            // bytes.
            std::string id = k.kind() == Node::Kind::Binary ? "b" + k.text() : "s" + k.text();
            // emplace keeps the first line, so with three equal keys both later ones are reported
            // against the first. All repeats are gathered into one error.
            auto [it, fresh] = written.emplace(id, k.line());
            if (!fresh)
                errors += "\n  line " + std::to_string(k.line()) + ": mapping key " +
                          quote_go(k.text()) + " already defined at line " +
                          std::to_string(it->second);
        }
        if (!errors.empty()) return goi::Error("yaml: unmarshal errors:" + errors);
        if (f.merge_keys.empty()) return {};
        if (m_presentation) {
            // The tree keeps its merge keys, as a yaml.Node shows them;
            // decoding it applies them (apply_merges).
            for (size_t i : f.merge_keys) {
                Presentation& p = c[2 * i].mutable_presentation();
                if (p.tag.empty()) p.tag = "!!merge";
            }
            return {};
        }
        // Reached only after the check for repeats, which also rejects a second `<<` in the same
        // mapping.
        return merge_into(f.node, f.merge_keys);
    }

    // Go's %#v of a string: strconv.Quote.
    static std::string quote_go(const std::string& s) {
        return goi::stdlib::strconv::quote(go::String::from(s)).str();
    }

    struct Anchored {
        Node node;
        size_t count = 0;
    };

    size_t m_max_documents;
    bool m_presentation;
    std::string_view m_text;
    DocumentStream::ReadFn m_read;  // the reader, if any; its text so far in m_owned
    // Holds the text that m_text views when a reader supplies it.
    std::string m_owned;
    std::string m_read_error;
    std::exception_ptr m_pending;   // the reader's exception, rethrown by step()
    std::vector<std::pair<size_t, size_t>> m_scalar_spans;  // this document's scalars, as text ranges
    TextCursor m_cursor;  // the comment scan's place
    yaml_parser_t m_parser;
    bool m_ok = false;
    bool m_done = false;
    goi::Status m_failure;
    std::vector<Node> m_docs;
    std::vector<Frame> m_stack;
    std::map<std::string, Anchored> m_anchors;
    // Names of collections that have started but not ended; an alias to one of them would contain
    // itself.
    std::set<std::string> m_open_anchors;
    size_t m_alias_nodes = 0;
    bool m_have_root = false;
    // Counted apart from m_docs.size(), which grows as soon as a root is complete, before the
    // parser has confirmed the document's end.
    size_t m_docs_ended = 0;
};

}  // namespace

goi::Result<std::vector<Node>> decode(std::string_view text, size_t max_documents) {
    Builder b(text, max_documents, false);
    return b.run();
}

goi::Result<std::vector<Node>> decode(std::string_view text, const DecodeOptions& options) {
    Builder b(text, options.max_documents, options.presentation);
    return b.run();
}

struct DocumentStream::Impl {
    // Must stay declared before builder: members are constructed in order, and builder keeps a
    // view of this string.
    std::string text;
    Builder builder;
    size_t taken = 0;
    Impl(std::string t, bool presentation)
        : text(std::move(t)), builder(text, std::numeric_limits<size_t>::max(), presentation) {}
    Impl(ReadFn read, bool presentation) : builder(std::move(read), presentation) {}
};

DocumentStream::DocumentStream(std::string text, bool presentation)
    : m_impl(std::make_unique<Impl>(std::move(text), presentation)) {}

DocumentStream::DocumentStream(ReadFn read, bool presentation)
    : m_impl(std::make_unique<Impl>(std::move(read), presentation)) {}

DocumentStream::~DocumentStream() = default;

goi::Result<bool> DocumentStream::next(Node* out) {
    Impl& s = *m_impl;
    // Steps until an untaken document is there. At the end of the stream a step may add none, and
    // the loop then comes round to done() and returns false, leaving *out untouched.
    while (s.taken >= s.builder.docs().size()) {
        if (s.builder.done()) return false;
        GOI_TRY(s.builder.step());
    }
    *out = std::move(s.builder.docs()[s.taken]);
    // Drops the tree already handed over but keeps its slot, so that `taken` remains a valid
    // index.
    s.builder.docs()[s.taken] = Node();
    s.taken++;
    return true;
}

bool has_merge_keys(const Node& mapping) {
    if (mapping.kind() != Node::Kind::Mapping) return false;
    for (size_t i = 0; i < mapping.size(); i++)
        if (is_merge_key(mapping.key_at(i))) return true;
    return false;
}

// Expects a mapping and leaves the argument as it is. Only this mapping's own merge keys are
// applied; nested values keep theirs until they are passed here in turn. A merge value of the
// wrong kind is reported here when the tree was decoded with presentation.
goi::Result<Node> apply_merges(const Node& mapping) {
    std::vector<size_t> keys;
    for (size_t i = 0; i < mapping.size(); i++)
        if (is_merge_key(mapping.key_at(i))) keys.push_back(i);
    Node out = mapping;
    if (!keys.empty()) GOI_TRY(merge_into(out, keys));
    return out;
}

goi::Result<Node> typed_scalar(std::string value, std::string_view tag, bool plain) {
    bool merge = false;
    Node n = GOI_TRY(scalar_node(std::move(value), std::string(tag), plain, &merge));
    // Marks the result as scalar() does with presentation, so that is_merge_key() recognizes a key
    // built this way.
    if (merge) n.mutable_presentation().tag = "!!merge";
    return n;
}

}  // namespace corvane::yaml
