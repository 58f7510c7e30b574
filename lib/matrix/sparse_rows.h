// Row lists of QorSparseElement records, shared by the sparse matrix and the sparse Gauss
// factorization: each row a singly linked list in ascending column order. Internal to the
// library.
#ifndef ORVANUM_MATRIX_SPARSE_ROWS_H
#define ORVANUM_MATRIX_SPARSE_ROWS_H

#include <new>

#include "foundation/messages.h"
#include "matrix/matrix_sparse.h"

namespace qor_sparse_rows {

inline const char *const classText = "QorMatrixSparse class\n";

// The largest row count whose row-head array is made (128 MB of heads): a larger count read
// from a file is refused before anything is allocated, and asked of the constructors it is
// "No room in heap".
constexpr int maxRows = 1 << 24;

// rows + 1 null heads; null after a report of "No room in heap" under "Initialize".
inline QorSparseElement **NewHeads(int rows, const char *text) {
  QorSparseElement **heads =
      rows <= maxRows ? new (std::nothrow) QorSparseElement *[static_cast<size_t>(rows) + 1]()
                      : nullptr;
  if (heads == nullptr) QorReportError(text, QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
  return heads;
}

// A new element, or null after a report of "No room in heap" under the operation's name.
inline QorSparseElement *NewElement(int column, double value, QorSparseElement *next,
                                    const char *text, const char *operation) {
  QorSparseElement *e = new (std::nothrow) QorSparseElement{column, value, next};
  if (e == nullptr) QorReportError(text, QOR_NO_ROOM_IN_HEAP, qorKindFunction, operation);
  return e;
}

inline void DeleteList(QorSparseElement *e) {
  while (e) {
    QorSparseElement *next = e->next;
    delete e;
    e = next;
  }
}

// Deletes the elements of rows 1..rows and the array itself.
inline void DeleteRows(QorSparseElement **heads, int rows) {
  if (heads == nullptr) return;
  for (int i = 1; i <= rows; ++i) DeleteList(heads[i]);
  delete[] heads;
}

// An element no longer wanted: on the caller's free list when there is one, else deleted.
inline void Recycle(QorSparseElement *e, QorSparseElement **list) {
  if (list == nullptr) {
    delete e;
    return;
  }
  e->next = *list;
  *list = e;
}

inline int Length(const QorSparseElement *e) {
  int n = 0;
  for (; e; e = e->next) ++n;
  return n;
}

inline QorSparseElement *Last(QorSparseElement *e) {
  while (e && e->next) e = e->next;
  return e;
}

// The element of column j, or null; the walk stops at the first larger column.
inline QorSparseElement *Find(QorSparseElement *e, int j) {
  while (e && e->column < j) e = e->next;
  return e && e->column == j ? e : nullptr;
}

// The link (the head or a `next`) that holds the first element whose column is not below j.
inline QorSparseElement **LinkOf(QorSparseElement **head, int j) {
  while (*head && (*head)->column < j) head = &(*head)->next;
  return head;
}

// The value of the element of column j, inserted with 0.0 at its place when missing (taken
// from the free list when one is given and not empty); null after a report.
inline double *FindOrInsert(QorSparseElement **head, int j, QorSparseElement **list,
                            const char *text, const char *operation = "InsertElement") {
  QorSparseElement **link = LinkOf(head, j);
  if (*link && (*link)->column == j) return &(*link)->value;
  QorSparseElement *e;
  if (list && *list) {
    e = *list;
    *list = e->next;
    *e = QorSparseElement{j, 0.0, *link};
  } else {
    e = NewElement(j, 0.0, *link, text, operation);
    if (e == nullptr) return nullptr;
  }
  *link = e;
  return &e->value;
}

// Takes the element of column j out of the row; null when there is none.
inline QorSparseElement *Unlink(QorSparseElement **head, int j) {
  QorSparseElement **link = LinkOf(head, j);
  QorSparseElement *e = *link;
  if (e == nullptr || e->column != j) return nullptr;
  *link = e->next;
  return e;
}

// Appends copies of the source list at *target (an empty row); false after a report.
inline bool CopyList(const QorSparseElement *source, QorSparseElement **target, const char *text) {
  for (; source; source = source->next) {
    *target = NewElement(source->column, source->value, nullptr, text, "Copy");
    if (*target == nullptr) return false;
    target = &(*target)->next;
  }
  return true;
}

// The structure picture after the caller's title line.
inline void PrintStructure(QorSparseElement *const *heads, int rows, int columns) {
  QorPrintMessage("\nrows %d columns %d\n\n", rows, columns);
  if (heads) {
    for (int i = 1; i <= rows; ++i) {
      const QorSparseElement *e = heads[i];
      for (int j = 1; j <= columns; ++j) {
        bool stored = e && e->column == j;
        QorPrintMessage("%s", !stored ? "." : i == j ? "+" : "x");
        if (stored) e = e->next;
      }
      QorPrintMessage("\n");
    }
  }
  QorPrintMessage("\nLegend");
  QorPrintMessage("\n+ Existing diagonal element");
  QorPrintMessage("\nx Existing non-diagonal element");
  QorPrintMessage("\n. Non-existing element\n\n");
}

inline void PrintElementPositions(QorSparseElement *const *heads, int rows, int columns) {
  QorPrintMessage("\n%d %d", rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (const QorSparseElement *e = heads[i]; e; e = e->next)
      QorPrintMessage("\n%d %d", i, e->column);
}

}  // namespace qor_sparse_rows

#endif
