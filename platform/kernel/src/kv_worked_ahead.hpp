// The table of results worked out ahead on the pool's threads that is current, for the calls
// that follow to take theirs from while its holder lives. One table is current at a time: a
// holder made while another's is current works nothing out.
#pragma once

#include <cstddef>

namespace kv {

template <class Table> class WorkedAhead {
public:
    // Whether a table is current.
    bool busy() const { return table != nullptr; }
    // Makes t current, with nothing taken from it yet.
    void start(const Table &t)
    {
        table = &t;
        taken = 0;
    }
    // Ends the turn of t (null for none) where it is current.
    void end(const Table *t)
    {
        if (t && table == t) table = nullptr;
    }
    // How many results calls have taken from t while it has been current (0 once it is not).
    size_t taken_from(const Table *t) const { return t && table == t ? taken : 0; }
    // The result for key in the current table where fits tells that it serves the call asking,
    // counted as taken; else null.
    template <class Key, class Fits>
    const typename Table::mapped_type *take(const Key &key, Fits &&fits)
    {
        if (!table) return nullptr;
        auto at = table->find(key);
        if (at == table->end() || !fits(at->second)) return nullptr;
        taken++;
        return &at->second;
    }

private:
    const Table *table = nullptr;
    size_t taken = 0;
};

} // namespace kv
