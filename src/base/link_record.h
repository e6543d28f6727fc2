// How a link record lists its entries. A link record is a lower folder's
// record of pointers that a higher folder fills (shell/engine_globals.h says
// how they are named and connected). Beside each record stands the list of
// its entries, ENTRIES(X) giving X(member) for each, and
// ENGINE_LINK_RECORD(Record, ENTRIES): the build fails when the record holds
// an entry that the list leaves out, and the link test walks the list to
// find every entry still at its default after the engine's connection. A
// default written as a lambda in the record is one function in every
// translation unit (an inline one), so a default compares equal wherever
// the record was built.
#pragma once

#include <cstddef>

#define ENGINE_LINK_ENTRY_COUNT(member) +1
#define ENGINE_LINK_ENTRY_VISIT(member)                                     \
    visit(#member,                                                          \
          static_cast<size_t>(reinterpret_cast<const char*>(&live.member) - \
                              reinterpret_cast<const char*>(&live)),        \
          live.member == fresh.member);

// Every entry is one pointer, so the record's size counts its entries.
#define ENGINE_LINK_RECORD(Record, ENTRIES)                                                    \
    static_assert(sizeof(Record) == (0 ENTRIES(ENGINE_LINK_ENTRY_COUNT)) * sizeof(void (*)()), \
                  #Record " holds an entry that " #ENTRIES " does not list");                  \
    /* visit(name, offset, stillDefault) for each listed entry of live against fresh. */       \
    template <class Visit>                                                                     \
    void VisitLinkEntries(const Record& live, const Record& fresh, Visit&& visit) {            \
        ENTRIES(ENGINE_LINK_ENTRY_VISIT)                                                       \
    }
