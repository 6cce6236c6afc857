/*
 * Checks the framework's string and pointer arrays and its string-keyed maps through their public
 * calls. The array cases edit a small array and compare the outcome, the string ones as a single
 * joined text; bad indexes must throw and leave the array as it was. The map cases compare lookups
 * and counts with what was put in, and the long walk keeps a std::map beside the tested one, so a
 * lost, doubled or altered entry shows up.
 */
#include "tests/support/TestSupport.h"
#include <map>
#include <string>

namespace {

// Empty elements show as adjacent commas: a, b, c, two empty strings and x give "a,b,c,,,x".
std::string Dump(const CStringArray& a) {
    std::string out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i) out += (i ? "," : "") + qvtest::Narrow(a[i]);
    return out;
}

// Runs the body and tells whether it threw the framework's invalid-argument exception.
template <class F>
bool ThrowsInvalidArg(F body) {
    // Another type of exception is not caught here and fails the test case instead of counting as
    // false.
    try {
        body();
    } catch (CInvalidArgException* e) {
        // The exception travels as a pointer, so leaving the handler would not release the object;
        // Delete does.
        e->Delete();
        return true;
    }
    return false;
}

}

TEST_CASE("CStringArray adds, inserts, removes and grows as the index says") {
    struct Row {
        const char* name;
        // Lambdas without captures convert to this plain pointer, so an edit can touch nothing but
        // the array it is given.
        void (*edit)(CStringArray&);
        const char* expected;
    };
    // Inserting at 5 into three elements fills 3 and 4 with empty strings and ends at size 6. The
    // rows that pass an array its own element or itself matter because growing may move the
    // storage that the argument still refers to.
    const Row rows[] = {
        {"add", [](CStringArray& a) { CHECK(a.Add(L"d") == 3); }, "a,b,c,d"},
        {"insert at front", [](CStringArray& a) { a.InsertAt(0, L"x"); }, "x,a,b,c"},
        {"insert twice", [](CStringArray& a) { a.InsertAt(1, L"x", 2); }, "a,x,x,b,c"},
        {"insert past the end grows", [](CStringArray& a) { a.InsertAt(5, L"x"); }, "a,b,c,,,x"},
        {"remove one", [](CStringArray& a) { a.RemoveAt(1); }, "a,c"},
        {"remove a run", [](CStringArray& a) { a.RemoveAt(0, 2); }, "c"},
        {"set", [](CStringArray& a) { a.SetAt(2, L"z"); }, "a,b,z"},
        {"subscript", [](CStringArray& a) { a[0] = L"q"; }, "q,b,c"},
        {"set at grow", [](CStringArray& a) { a.SetAtGrow(4, L"e"); }, "a,b,c,,e"},
        {"set at grow from own element", [](CStringArray& a) { a.SetAtGrow(3, a[0]); }, "a,b,c,a"},
        {"add own element", [](CStringArray& a) { a.Add(a[1]); }, "a,b,c,b"},
        {"append itself", [](CStringArray& a) { CHECK(a.Append(a) == 3); }, "a,b,c,a,b,c"},
        {"shrink", [](CStringArray& a) { a.SetSize(1); }, "a"},
        {"remove all", [](CStringArray& a) { a.RemoveAll(); }, ""},
    };
    for (const Row& row : rows) {
        CAPTURE(row.name);
        CStringArray a;
        a.Add(L"a");
        a.Add(L"b");
        a.Add(L"c");
        row.edit(a);
        CHECK(Dump(a) == row.expected);
        CHECK(a.GetCount() == a.GetSize());
        // Holds for the emptied array too: size 0 gives an upper bound of -1.
        CHECK(a.GetUpperBound() == a.GetSize() - 1);
    }
}

TEST_CASE("An array index outside the array throws instead of touching memory") {
    CPtrArray a;
    int x = 0;
    a.Add(&x);
    CHECK(ThrowsInvalidArg([&] { (void)a.GetAt(1); }));
    CHECK(ThrowsInvalidArg([&] { (void)a[-1]; }));
    CHECK(ThrowsInvalidArg([&] { a.SetAt(5, nullptr); }));
    // The run starts at a valid index but needs two elements where there is one.
    CHECK(ThrowsInvalidArg([&] { a.RemoveAt(0, 2); }));
    // The cast selects the overload for a single element; a bare nullptr would also fit the one
    // that takes an array pointer.
    CHECK(ThrowsInvalidArg([&] { a.InsertAt(-1, static_cast<void*>(nullptr)); }));
    CHECK(a.GetSize() == 1);
    CHECK(a[0] == &x);
}

TEST_CASE("CPtrArray keeps pointers and copies and inserts whole arrays") {
    int v[4] = {0, 1, 2, 3};
    CPtrArray a, b;
    a.Add(&v[0]);
    a.Add(&v[3]);
    b.Add(&v[1]);
    b.Add(&v[2]);
    // Goes between 0 and 3 and makes 0,1,2,3, so each value equals its index in the loop below.
    a.InsertAt(1, &b);
    REQUIRE(a.GetSize() == 4);
    for (INT_PTR i = 0; i < 4; ++i) CHECK(*static_cast<int*>(a.GetAt(i)) == i);
    CHECK(a.GetData()[2] == &v[2]);
    CPtrArray c;
    c.Copy(a);
    // Emptying the source after the copy shows that c has storage of its own.
    a.RemoveAll();
    CHECK(c.GetSize() == 4);
    CHECK(a.IsEmpty());
    CHECK(a.GetData() == nullptr);
    CHECK(c.IsKindOf(RUNTIME_CLASS(CPtrArray)));
}

TEST_CASE("CMapStringToString looks up, replaces and removes by exact key") {
    CMapStringToString map;
    CHECK(map.IsEmpty());
    map.SetAt(L"0012", L"first");
    map.SetAt(L"9000", L"second");
    map[L"0012"] = L"replaced";  // a later value under the same key replaces the earlier
    map[L"new"];                 // a subscript adds an empty value
    CHECK(map.GetCount() == 3);

    // Primed with a text so that a failed lookup can be seen to leave the variable alone.
    CString value = L"untouched";
    CHECK(map.Lookup(L"0012", value));
    CHECK(value == L"replaced");
    CHECK(map.Lookup(L"new", value));
    CHECK(value.IsEmpty());
    value = L"untouched";
    CHECK_FALSE(map.Lookup(L"12", value));  // keys are texts, not numbers
    CHECK_FALSE(map.Lookup(L"NEW", value));  // and case counts
    CHECK(value == L"untouched");
    LPCTSTR stored = nullptr;
    CHECK(map.LookupKey(L"9000", stored));
    CHECK(std::wstring(stored) == L"9000");

    CHECK(map.RemoveKey(L"9000"));
    CHECK_FALSE(map.RemoveKey(L"9000"));
    CHECK(map.GetCount() == 2);
    map.RemoveAll();
    CHECK(map.GetCount() == 0);
    CHECK(map.GetStartPosition() == nullptr);
}

TEST_CASE("Walking a map visits every entry once and may remove the entry just visited") {
    // 0 keeps the table the map starts with, 1 makes all 500 keys share a bucket, and 1000 gives
    // more buckets than keys.
    for (UINT buckets : {0u, 1u, 17u, 1000u}) {
        CAPTURE(buckets);
        CMapStringToPtr map(10);
        if (buckets) map.InitHashTable(buckets);
        std::map<std::wstring, void*> expected;
        for (int i = 0; i < 500; ++i) {
            wchar_t key[16];
            swprintf(key, 16, L"key%d", i);
            void* value = reinterpret_cast<void*>(static_cast<INT_PTR>(i + 1));
            map.SetAt(key, value);
            expected[key] = value;
        }
        REQUIRE(map.GetCount() == 500);

        std::map<std::wstring, void*> seen;
        int removed = 0;
        // GetNextAssoc moves pos on before the entry it returned is removed, so the walk does not
        // depend on that entry any more.
        for (POSITION pos = map.GetStartPosition(); pos;) {
            CString key;
            void* value = nullptr;
            map.GetNextAssoc(pos, key, value);
            CHECK(seen.count(key.GetString()) == 0);
            seen[key.GetString()] = value;
            // The value is i + 1, so even values belong to odd i and 250 entries go: key0 holds 1
            // and stays, key1 holds 2 and is removed.
            if (reinterpret_cast<INT_PTR>(value) % 2 == 0) {
                CHECK(map.RemoveKey(key));
                ++removed;
            }
        }
        CHECK(seen == expected);
        CHECK(map.GetCount() == 500 - removed);
        void* value = nullptr;
        CHECK(map.Lookup(L"key0", value));
        CHECK_FALSE(map.Lookup(L"key1", value));
    }
}

TEST_CASE("Resizing the hash table of a filled map keeps its entries") {
    CMapStringToString map;
    map.SetAt(L"a", L"1");
    map.SetAt(L"b", L"2");
    // The map is already filled here; an entry left in a bucket of the old table would fail the
    // lookups below.
    map.InitHashTable(1000);
    CHECK(map.GetHashTableSize() == 1000);
    CHECK(map.GetCount() == 2);
    CString value;
    CHECK(map.Lookup(L"a", value));
    CHECK(value == L"1");
    CHECK(map.Lookup(L"b", value));
    CHECK(value == L"2");

    // A walk with nothing in the map, and past its end, leaves the position null.
    CMapStringToString empty;
    POSITION pos = empty.GetStartPosition();
    CHECK(pos == nullptr);
    CString key;
    empty.GetNextAssoc(pos, key, value);
    CHECK(pos == nullptr);
}
