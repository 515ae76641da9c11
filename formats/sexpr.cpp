/*
 * Reads S-expressions in one pass over the text, with a stack of frames in place of recursion.
 * read looks at the next character: open pushes a frame for a new list, take hands an atom to the
 * innermost one, close pops it. resolve settles a list's mode when its first item is seen, by
 * comparing the heads on the way down with the paths asked for; lists inside a skipped or kept
 * list take over its mode. Items are stored for kept lists alone.
 */
#include "formats/sexpr.hpp"

#include <algorithm>

namespace mline {

namespace {

// How an open list is read: its head not seen yet, on the way to a kept path, skipped, or
// kept with everything inside it.
enum class mode { pending, tracking, skipping, building };

struct frame {
    mode how;
    // It points into a vector, which is sound because only the innermost open list grows: a parent
    // gets no new item while its child is open, and kept_ no new list while a kept one is being
    // filled.
    sexpr* node = nullptr; // building: the list being filled
    int line;
};

struct failure {
    parse_error error;
};

class sexpr_reader {
  public:
    sexpr_reader(std::string_view text, std::string_view file,
                 const std::vector<std::vector<std::string>>& paths, const sexpr_limits& limits)
        : text_(text), file_(file), paths_(paths), limits_(limits) {}

    std::vector<sexpr> read() {
        bool seen_top = false;
        for (;;) {
            skip_blanks();
            if (at_ >= text_.size()) break;
            const char c = text_[at_];
            if (c == '(') {
                if (frames_.empty() && seen_top)
                    fail(line_, "a second expression after the file's list");
                seen_top = true;
                ++at_;
                open();
            } else if (c == ')') {
                if (frames_.empty()) fail(line_, "')' without its '('");
                ++at_;
                close();
            } else {
                if (frames_.empty()) fail(line_, "text outside the file's list");
                // The line is noted before the text is read, because a quoted string may move
                // line_ on.
                const int line = line_;
                sexpr atom;
                atom.line = line;
                atom.quoted = c == '"';
                atom.text = atom.quoted ? quoted() : bare();
                take(std::move(atom));
            }
        }
        // Of several open lists the innermost is named.
        if (!frames_.empty()) fail(frames_.back().line, "the list that begins here is not closed");
        if (!seen_top) fail(line_, "no S-expression in the file");
        // The result is moved out, so a reader serves for one call of read.
        return std::move(kept_);
    }

  private:
    std::string_view text_, file_;
    const std::vector<std::vector<std::string>>& paths_;
    sexpr_limits limits_;
    std::size_t at_ = 0;
    int line_ = 1;
    std::vector<frame> frames_;
    std::vector<std::string> path_; // the heads of the tracking lists
    std::vector<sexpr> kept_;
    std::size_t nodes_ = 0;

    [[noreturn]] void fail(int line, const std::string& what) const {
        throw failure{parse_error{std::string(file_) + ":" + std::to_string(line) + ": " + what}};
    }

    void skip_blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            if (text_[at_] == '\n') ++line_;
            ++at_;
        }
    }

    std::string bare() {
        const std::size_t start = at_;
        while (at_ < text_.size()) {
            const char c = text_[at_];
            // A quote ends a bare word too: ab"cd" is two atoms.
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')' || c == '"')
                break;
            ++at_;
        }
        return std::string(text_.substr(start, at_ - start));
    }

    std::string quoted() {
        const int start = line_;
        std::string s;
        for (++at_; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '"') {
                ++at_;
                return s;
            }
            if (c == '\\' && at_ + 1 < text_.size()) {
                c = text_[++at_];
                if (c == 'n') c = '\n';
                if (c == 't') c = '\t';
            }
            if (c == '\n') ++line_;
            s += c;
        }
        fail(start, "the string that begins here is not closed");
    }

    void count() {
        if (++nodes_ > limits_.max_nodes)
            fail(line_, "more than " + std::to_string(limits_.max_nodes) +
                            " items in the parts read: not a board file this reader takes");
    }

    void open() {
        // Skipped lists count here as well. With a limit of 100, a hundred lists may be open and
        // the next one is refused.
        if (frames_.size() >= limits_.max_depth)
            fail(line_, "lists nested deeper than " + std::to_string(limits_.max_depth));
        // A list that begins with another list has no head word. Its mode must be settled now,
        // since the child takes its own from it.
        if (!frames_.empty() && frames_.back().how == mode::pending) resolve(frames_.back(), "");
        frame f{mode::pending, nullptr, line_};
        if (!frames_.empty()) {
            frame& parent = frames_.back();
            if (parent.how == mode::building) {
                count();
                sexpr child;
                child.list = true;
                child.line = line_;
                parent.node->items.push_back(std::move(child));
                f = {mode::building, &parent.node->items.back(), line_};
            } else if (parent.how == mode::skipping) {
                f.how = mode::skipping;
            }
        }
        // This comes last because it may move the frames, and parent refers to one of them.
        frames_.push_back(f);
    }

    void close() {
        // path_ holds one entry for each tracking list and none for the other modes. An empty list
        // "()" that is still pending never added one.
        if (frames_.back().how == mode::tracking) path_.pop_back();
        frames_.pop_back();
    }

    // The list's head decides whether it is kept, tracked on the way to a kept one, or
    // skipped.
    void resolve(frame& f, const std::string& head) {
        // With the path kicad_pcb, setup, stackup: the head kicad_pcb matches the first of three
        // words and is tracked, setup inside it likewise, and stackup completes the path and is
        // kept. A head general inside kicad_pcb matches nothing, so that list is skipped with all
        // it holds.
        path_.push_back(head);
        bool prefix = false, whole = false;
        for (const std::vector<std::string>& p : paths_) {
            if (p.size() < path_.size() || !std::equal(path_.begin(), path_.end(), p.begin()))
                continue;
            (p.size() == path_.size() ? whole : prefix) = true;
        }
        // A complete match goes before a partial one: with the paths "a" and "a b", the list a is
        // kept whole and the b inside it is not kept a second time.
        if (whole) {
            path_.pop_back();
            count();
            sexpr list;
            list.list = true;
            list.line = f.line;
            kept_.push_back(std::move(list));
            f.how = mode::building;
            f.node = &kept_.back();
        } else if (prefix) {
            f.how = mode::tracking;
        } else {
            path_.pop_back();
            f.how = mode::skipping;
        }
    }

    void take(sexpr atom) {
        frame& f = frames_.back();
        if (f.how == mode::pending) resolve(f, atom.text);
        // The atom that settled the mode is stored too, as the first item, where head() looks for
        // it.
        if (f.how == mode::building) {
            count();
            f.node->items.push_back(std::move(atom));
        }
    }
};

} // namespace

const std::string& sexpr::head() const {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    return list && !items.empty() && !items.front().list ? items.front().text : none;
}

const sexpr* sexpr::find(std::string_view name) const {
    for (const sexpr& s : items)
        if (s.list && s.head() == name) return &s;
    return nullptr;
}

std::variant<std::vector<sexpr>, parse_error>
read_sexpr(std::string_view text, std::string_view file_name,
           const std::vector<std::vector<std::string>>& paths, const sexpr_limits& limits) {
    try {
        return sexpr_reader(text, file_name, paths, limits).read();
    } catch (const failure& f) {
        return f.error;
    }
}

} // namespace mline
