// KCore::Array2D: rows of a variable number of elements kept in one flat element array, with a
// (start, count) entry per row. Rows lie in row order; a row may have unused slots after its
// last element until the table is packed (Shrink).
#pragma once

#include "animation/core/array.h"

namespace KCore {

template <typename T>
class Array2D {
public:
    struct TableEntry {
        unsigned int mStartIndex;
        unsigned int mNumElements;
        bool operator==(const TableEntry& o) const {
            return mStartIndex == o.mStartIndex && mNumElements == o.mNumElements;
        }
    };

    explicit Array2D(unsigned short category = 0) : mData(category), mIndexTable(category), mNumPreCachedElements(2) {}

    // numRows empty rows, row r starting at r times the pre-reserved count, with that many default
    // elements reserved in each.
    void Resize(unsigned int numRows) {
        mIndexTable.Resize(numRows);
        mData.Resize(numRows * mNumPreCachedElements);
        for (unsigned int r = 0; r < numRows; ++r) mIndexTable[r] = {r * mNumPreCachedElements, 0};
    }
    void SetNumPreCachedElements(unsigned int n) { mNumPreCachedElements = n; }
    unsigned int GetNumPreCachedElements() const { return mNumPreCachedElements; }

    // Appends an element to a row, opening a slot behind it when the row has no room left.
    void Add(unsigned int row, const T& value) {
        const T element(value);  // the value may lie in the table, which may move
        TableEntry& entry = mIndexTable[row];
        const unsigned int pos = entry.mStartIndex + entry.mNumElements;
        if (pos >= mData.GetLength()) mData.Resize(pos + 1);
        const bool last = row + 1 == mIndexTable.GetLength();
        const bool room = last ? pos < mData.GetLength() : pos < mIndexTable[row + 1].mStartIndex;
        if (!room) {
            mData.Insert(pos, T());
            for (unsigned int r = row + 1; r < mIndexTable.GetLength(); ++r) ++mIndexTable[r].mStartIndex;
        }
        mData[pos] = element;
        ++mIndexTable[row].mNumElements;
    }

    // Removes a row's elements (the slots stay until packed).
    void ClearRow(unsigned int row) { mIndexTable[row].mNumElements = 0; }
    // Removes the rows first..last (inclusive, either order) and packs the table.
    void RemoveRows(unsigned int first, unsigned int last) {
        if (first > last) {
            const unsigned int t = first;
            first = last;
            last = t;
        }
        if (first >= mIndexTable.GetLength()) return;
        if (last >= mIndexTable.GetLength()) last = mIndexTable.GetLength() - 1;
        for (unsigned int r = last + 1; r-- > first;) mIndexTable.Remove(r);
        Shrink();
    }

    // Packs the table: row r starts at the sum of the counts before it and no spare slot remains.
    // Rows are copied into a fresh array, so rows that a loader set out of order pack as well.
    void Shrink() {
        const unsigned int numRows = mIndexTable.GetLength();
        unsigned int total = 0;
        for (unsigned int r = 0; r < numRows; ++r) total += mIndexTable[r].mNumElements;
        Array<T> packed(mData.GetMemoryCategory());
        packed.Reserve(total);
        for (unsigned int r = 0; r < numRows; ++r) {
            TableEntry& entry = mIndexTable[r];
            const unsigned int start = packed.GetLength();
            for (unsigned int i = 0; i < entry.mNumElements; ++i) {
                const unsigned long long src = static_cast<unsigned long long>(entry.mStartIndex) + i;
                packed.Add(src < mData.GetLength() ? mData[static_cast<unsigned int>(src)] : T());
            }
            entry.mStartIndex = start;
        }
        mData = packed;
        mIndexTable.Shrink();
    }

    unsigned int GetNumRows() const { return mIndexTable.GetLength(); }
    unsigned int GetNumElements(unsigned int row) const { return mIndexTable[row].mNumElements; }
    T& GetElement(unsigned int row, unsigned int i) { return mData[mIndexTable[row].mStartIndex + i]; }
    const T& GetElement(unsigned int row, unsigned int i) const { return mData[mIndexTable[row].mStartIndex + i]; }
    // The flat element array and the row table, for loaders that fill them directly.
    Array<T>& GetData() { return mData; }
    const Array<T>& GetData() const { return mData; }
    Array<TableEntry>& GetIndexTable() { return mIndexTable; }
    const Array<TableEntry>& GetIndexTable() const { return mIndexTable; }

private:
    Array<T> mData;
    Array<TableEntry> mIndexTable;
    unsigned int mNumPreCachedElements;
};

}  // namespace KCore
