/*
 * Puts the CArray interface over a std::vector, with signed indexes so that a negative one can be
 * refused before the cast to size_t. GetAt, SetAt, ElementAt and the index operators go through
 * Checked, while SetAtGrow and InsertAt stretch the array for an index past its end. Pointers and
 * references into the array should not be kept across a call that changes its size.
 */
#pragma once
// Growable arrays indexed from 0: the CArray template and the pointer and string arrays.
// An index outside the array throws CInvalidArgException rather than touching foreign memory.
#include "frame/Object.h"
#include "frame/Exception.h"
#include "frame/String.h"
#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // Gives -1 when empty, so a loop up to and including it makes no pass.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // The vector grows geometrically, so the growth step is only accepted.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        (void)growBy;
        if (newSize < 0) AfxThrowInvalidArgException();
        // Growing adds value-initialised elements, null in a pointer array; shrinking destroys the
        // tail.
        m_data.resize(static_cast<size_t>(newSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR i) const { return m_data[Checked(i)]; }
    TYPE& GetAt(INT_PTR i) { return m_data[Checked(i)]; }
    void SetAt(INT_PTR i, ARG_TYPE value) { m_data[Checked(i)] = value; }
    const TYPE& ElementAt(INT_PTR i) const { return m_data[Checked(i)]; }
    TYPE& ElementAt(INT_PTR i) { return m_data[Checked(i)]; }
    const TYPE& operator[](INT_PTR i) const { return m_data[Checked(i)]; }
    TYPE& operator[](INT_PTR i) { return m_data[Checked(i)]; }
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    void SetAtGrow(INT_PTR i, ARG_TYPE value) {
        if (i < 0) AfxThrowInvalidArgException();
        if (i >= GetSize()) {
            TYPE copy(value);  // the value may live in the array that is about to move
            // With 2 elements and i = 5 the size becomes 6, and elements 2 to 4 are
            // value-initialised.
            m_data.resize(static_cast<size_t>(i) + 1);
            m_data[static_cast<size_t>(i)] = std::move(copy);
        } else {
            m_data[static_cast<size_t>(i)] = value;
        }
    }
    INT_PTR Add(ARG_TYPE value) {
        m_data.push_back(value);
        return GetSize() - 1;
    }
    // Returns the index of the first appended element.
    INT_PTR Append(const CArray& src) {
        INT_PTR first = GetSize();
        if (&src == this) {
            // A vector may not be given its own range to insert, so appending the array to itself
            // goes through a copy.
            std::vector<TYPE> copy(m_data);
            m_data.insert(m_data.end(), copy.begin(), copy.end());
        } else {
            m_data.insert(m_data.end(), src.m_data.begin(), src.m_data.end());
        }
        return first;
    }
    void Copy(const CArray& src) {
        if (&src != this) m_data = src.m_data;
    }
    // An index past the end grows the array up to it first.
    void InsertAt(INT_PTR index, ARG_TYPE value, INT_PTR count = 1) {
        if (index < 0 || count < 0) AfxThrowInvalidArgException();
        if (count == 0) return;
        // The argument may refer to an element of this array, which the resize below could leave
        // dangling.
        TYPE copy(value);
        if (index > GetSize()) m_data.resize(static_cast<size_t>(index));
        m_data.insert(m_data.begin() + index, static_cast<size_t>(count), copy);
    }
    void InsertAt(INT_PTR start, const CArray* src) {
        if (!src || start < 0) AfxThrowInvalidArgException();
        if (src->IsEmpty()) return;
        // src may be this array, so its elements are copied before anything moves.
        std::vector<TYPE> copy(src->m_data);
        if (start > GetSize()) m_data.resize(static_cast<size_t>(start));
        m_data.insert(m_data.begin() + start, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1) {
        // Subtracting avoids an overflow in index + count: with 5 elements and count 2 the last
        // index allowed is 3. A count of 0 at the very end passes and removes nothing.
        if (index < 0 || count < 0 || index > GetSize() - count) AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + index, m_data.begin() + index + count);
    }

private:
    size_t Checked(INT_PTR i) const {
        if (i < 0 || i >= GetSize()) AfxThrowInvalidArgException();
        return static_cast<size_t>(i);
    }
    std::vector<TYPE> m_data;
};

// Holds bare pointers: removing one or destroying the array does not free what it points to.
class FRAME_API CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
};

class FRAME_API CStringArray : public CArray<CString, const CString&> {
    DECLARE_DYNAMIC(CStringArray)
};
