/*
 * Stores values under text keys in a chained hash table, StringHashTable, which StringMap wraps in
 * the map interface shared by the exported classes. Lookups, insertions and removals hash the key,
 * pick a bucket and walk its chain; At alone creates entries. A POSITION is really a pointer to
 * the entry to be returned next, so a walk depends on that entry staying in the table. An
 * insertion that rehashes in the middle of a walk changes the order of what is still to come.
 */
#pragma once
// Hash maps keyed by text (case-sensitive): CMapStringToString and CMapStringToPtr.
// Iteration order is the hash order; an entry that GetNextAssoc has just returned may be removed.
#include "frame/Object.h"
#include "frame/Position.h"
#include "frame/String.h"
#include <vector>

namespace frame {

template <class V>
class StringHashTable {
public:
    // A chain node. It keeps the full hash so that Rehash and Next can find its bucket without
    // reading the key again.
    struct Assoc {
        Assoc* next;
        UINT hash;
        CString key;
        V value;
    };

    StringHashTable() = default;
    ~StringHashTable() { RemoveAll(); }
    StringHashTable(const StringHashTable&) = delete;
    StringHashTable& operator=(const StringHashTable&) = delete;

    INT_PTR Count() const { return m_count; }
    UINT HashSize() const { return m_size; }

    Assoc* Find(LPCWSTR key) const {
        if (m_buckets.empty()) return nullptr;
        UINT h = Hash(key);
        // Key text is compared only when the full hashes agree, not merely the buckets. A null key
        // counts as empty text.
        for (Assoc* a = m_buckets[h % m_size]; a; a = a->next)
            if (a->hash == h && a->key == Safe(key)) return a;
        return nullptr;
    }

    // Adds a value-initialised entry (null for a pointer) when the key is new, so even reading
    // through operator[] inserts. The reference survives a rehash, which relinks nodes without
    // moving them, but not the removal of its entry.
    V& At(LPCWSTR key) {
        if (Assoc* a = Find(key)) return a->value;
        // Growth comes before the bucket is chosen, because Rehash changes m_size. With 17
        // buckets, the 35th entry finds m_count at 34 = 2 * 17 and the table grows to 35 buckets.
        if (m_buckets.empty()) m_buckets.assign(m_size, nullptr);
        else if (static_cast<UINT>(m_count) >= 2u * m_size) Rehash(2u * m_size + 1u);
        UINT h = Hash(key);
        Assoc*& head = m_buckets[h % m_size];
        head = new Assoc{head, h, CString(Safe(key)), V()};
        ++m_count;
        return head->value;
    }

    bool Remove(LPCWSTR key) {
        if (m_buckets.empty()) return false;
        UINT h = Hash(key);
        // p is the link leading to the current node, either the bucket head or a predecessor's
        // next, so unlinking is the same store in both cases.
        for (Assoc** p = &m_buckets[h % m_size]; *p; p = &(*p)->next) {
            Assoc* a = *p;
            if (a->hash == h && a->key == Safe(key)) {
                *p = a->next;
                delete a;
                --m_count;
                return true;
            }
        }
        return false;
    }

    void RemoveAll() {
        for (Assoc*& head : m_buckets) {
            while (head) {
                Assoc* next = head->next;
                delete head;
                head = next;
            }
        }
        // m_size is kept, so the next insertion allocates as many buckets as before.
        m_buckets.clear();
        m_count = 0;
    }

    // Entries already in the table move to the new buckets.
    void InitHashTable(UINT size, bool allocNow) {
        // Hashes are taken modulo the size, so it must not be zero.
        if (size == 0) size = 1;
        if (m_buckets.empty()) {
            m_size = size;
            if (allocNow) m_buckets.assign(m_size, nullptr);
        } else {
            Rehash(size);
        }
    }

    POSITION Start() const {
        return m_count ? reinterpret_cast<POSITION>(FirstFrom(0)) : nullptr;
    }

    Assoc* Next(POSITION& pos) const {
        Assoc* a = reinterpret_cast<Assoc*>(pos);
        // The special start value stands for the first entry; in an empty table that is null and
        // ends the walk below.
        if (pos == BEFORE_START_POSITION) a = FirstFrom(0);
        if (!a) {
            pos = nullptr;
            return nullptr;
        }
        // The successor is worked out before the entry is handed out, which is why that entry may
        // be removed but the one pos now names may not. At the end of a chain the search goes on
        // in the next bucket.
        Assoc* next = a->next ? a->next : FirstFrom(a->hash % m_size + 1);
        pos = reinterpret_cast<POSITION>(next);
        return a;
    }

private:
    static LPCWSTR Safe(LPCWSTR key) { return key ? key : L""; }
    static UINT Hash(LPCWSTR key) {
        UINT h = 2166136261u;
        for (LPCWSTR p = Safe(key); *p; ++p) h = (h ^ static_cast<UINT>(*p)) * 16777619u;
        return h;
    }
    Assoc* FirstFrom(size_t bucket) const {
        for (size_t i = bucket; i < m_buckets.size(); ++i)
            if (m_buckets[i]) return m_buckets[i];
        return nullptr;
    }
    // Moves the nodes by their stored hash. The new array is allocated first, so a failed
    // allocation leaves the table unchanged; next is read before relinking overwrites it.
    void Rehash(UINT size) {
        std::vector<Assoc*> buckets(size, nullptr);
        for (Assoc* head : m_buckets) {
            while (head) {
                Assoc* next = head->next;
                Assoc*& slot = buckets[head->hash % size];
                head->next = slot;
                slot = head;
                head = next;
            }
        }
        m_buckets.swap(buckets);
        m_size = size;
    }

    std::vector<Assoc*> m_buckets;  // empty until the first entry (or InitHashTable with allocNow)
    // While there are no buckets, this is the size to allocate later; afterwards it equals
    // m_buckets.size().
    UINT m_size = 17;
    INT_PTR m_count = 0;
};

}

namespace frame {

// The members of the text-keyed maps; V is what an entry holds, Arg what SetAt takes.
template <class V, class Arg>
class StringMap : public CObject {
public:
    // Entries are allocated one by one, so the block size is only accepted.
    explicit StringMap(INT_PTR blockSize = 10) { (void)blockSize; }

    INT_PTR GetCount() const { return m_table.Count(); }
    INT_PTR GetSize() const { return m_table.Count(); }
    BOOL IsEmpty() const { return m_table.Count() == 0; }

    // A missing key leaves value untouched and adds nothing, unlike operator[].
    BOOL Lookup(LPCTSTR key, V& value) const {
        auto* a = m_table.Find(key);
        if (!a) return FALSE;
        value = a->value;
        return TRUE;
    }
    BOOL LookupKey(LPCTSTR key, LPCTSTR& storedKey) const {
        auto* a = m_table.Find(key);
        if (!a) return FALSE;
        storedKey = a->key.GetString();
        return TRUE;
    }
    V& operator[](LPCTSTR key) { return m_table.At(key); }
    void SetAt(LPCTSTR key, Arg value) { m_table.At(key) = value; }
    BOOL RemoveKey(LPCTSTR key) { return m_table.Remove(key); }
    void RemoveAll() { m_table.RemoveAll(); }

    POSITION GetStartPosition() const { return m_table.Start(); }
    // At the end, key and value keep their old contents and pos is null.
    void GetNextAssoc(POSITION& pos, CString& key, V& value) const {
        if (auto* a = m_table.Next(pos)) {
            key = a->key;
            value = a->value;
        }
    }

    UINT GetHashTableSize() const { return m_table.HashSize(); }
    void InitHashTable(UINT size, BOOL allocNow = TRUE) { m_table.InitHashTable(size, allocNow != FALSE); }

private:
    StringHashTable<V> m_table;
};

}

class FRAME_API CMapStringToString : public frame::StringMap<CString, LPCTSTR> {
    DECLARE_DYNAMIC(CMapStringToString)
public:
    using StringMap::StringMap;
};

// Holds bare pointers: removing entries or destroying the map frees the nodes, not what the
// pointers refer to.
class FRAME_API CMapStringToPtr : public frame::StringMap<void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    using StringMap::StringMap;
};
