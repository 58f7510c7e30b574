// Row tables, the storage of the dense matrix classes. Internal to the library.
#ifndef ORVANUM_MATRIX_ROW_TABLE_H
#define ORVANUM_MATRIX_ROW_TABLE_H

#include <type_traits>

#include "foundation/threads.h"
#include "foundation/vector_results.h"
#include "foundation/vector_storage.h"

// Row tables, the storage of the dense matrix classes (which hand it to each other without
// copying): entry 0 of the table points at a block of rows x columns + 1 elements, element 0
// cleared, and entry i is placed so that entry i [j] is element (i, j). The element type is
// double for QorMatrix and the factorizations, int for QorMatrixInt.
namespace qor_row_table {

// The block size rows x columns + 1 is an int.
constexpr long long maxElements = INT_MAX - 1;

inline long long ElementCount(int rows, int columns) {
  return static_cast<long long>(rows) * columns;
}

// The vector class of an element type.
template <class T>
using VectorOf = std::conditional_t<std::is_same_v<T, int>, QorVectorInt, QorVector>;

// Row pointers in natural order; a factorization may have permuted them.
template <class T>
void NaturalOrder(T **table, int rows, int columns) {
  for (int i = 1; i <= rows; ++i) table[i] = table[0] + static_cast<size_t>(i - 1) * columns;
}

// A table of rows + 1 pointers and a block of `count` elements at table[0], element 0 cleared,
// the other pointers not set; null after a report of "No room in heap" under the operation's
// name. A count of 0 is refused.
template <class T = double>
T **NewTable(int rows, long long count, const char *classText, const char *operation) {
  T **table = nullptr;
  T *block = nullptr;
  if (count >= 1) {
    table = static_cast<T **>(std::malloc((static_cast<size_t>(rows) + 1) * sizeof(T *)));
    block = static_cast<T *>(std::malloc(static_cast<size_t>(count) * sizeof(T)));
  }
  if (table == nullptr || block == nullptr) {
    std::free(table);
    std::free(block);
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, operation);
    return nullptr;
  }
  block[0] = T();
  table[0] = block;
  return table;
}

// Storage for rows x columns (both >= 1), rows in natural order; null after a report of
// "No room in heap" under the operation's name.
template <class T>
T **NewTableOf(int rows, int columns, const char *classText, const char *operation) {
  long long count = ElementCount(rows, columns);
  T **table = NewTable<T>(rows, count <= maxElements ? count + 1 : 0, classText, operation);
  if (table) NaturalOrder(table, rows, columns);
  return table;
}

inline double **New(int rows, int columns, const char *classText, const char *operation) {
  return NewTableOf<double>(rows, columns, classText, operation);
}

template <class T>
void Free(T **table) {
  if (table == nullptr) return;
  std::free(table[0]);
  std::free(table);
}

// The address of element 1 of a vector, null when it is empty.
inline double *FirstOf(QorVector *v) { return v->FirstElementAddress(); }
inline const double *FirstOf(const QorVector &v) { return v.FirstElementAddress(); }
inline int *FirstOf(QorVectorInt *v) { return v->Elements() ? v->Elements() + 1 : nullptr; }
inline const int *FirstOf(const QorVectorInt &v) {
  return v.Elements() ? v.Elements() + 1 : nullptr;
}

using qor_vector_results::ResizedTo;
using qor_vector_results::Temporary;

// Checked access to the rows, columns and diagonals of a table of the given shape. Diagonal k
// holds the elements (i, i + k) for k >= 0 and (i - k, i) for k < 0. A failed check is reported
// under classText and changes nothing; the setters tell whether they wrote.
template <class T>
struct AccessOf {
  using Vector = VectorOf<T>;

  T **table;
  int rows;
  int columns;
  const char *classText;
  // The class name in the "No Square" reports.
  const char *matrixName = "QorMatrix";

  // A diagonal exists only in a square table, for 1 - rows <= k <= columns - 1.
  bool DiagonalFits(int k, const char *operation) const {
    if (rows != columns) {
      QorFatalError("%sNo Square %s in %s", classText, matrixName, operation);
      return false;
    }
    if (k < 1 - rows || k > columns - 1) {
      ReportIndex(operation);
      return false;
    }
    return true;
  }
  T &DiagonalElement(int k, int i) const { return k >= 0 ? table[i][i + k] : table[i - k][i]; }

  void GetRow(int i, Vector *v) const {
    if (!RowFits(i, "GetRow")) return;
    if (ResizedTo(columns, v)) qor_vector_storage::CopyElements(FirstOf(v), table[i] + 1, columns);
  }
  void GetColumn(int j, Vector *v) const {
    if (!ColumnFits(j, "GetColumn") || !ResizedTo(rows, v)) return;
    for (int i = 1; i <= rows; ++i) (*v)[i] = table[i][j];
  }
  void GetDiagonal(int k, Vector *v) const {
    if (!DiagonalFits(k, "GetDiagonal")) return;
    int n = rows - std::abs(k);
    if (!ResizedTo(n, v)) return;
    for (int i = 1; i <= n; ++i) (*v)[i] = DiagonalElement(k, i);
  }
  Vector Row(int i) const {
    return Temporary<Vector>([&](Vector *v) { GetRow(i, v); });
  }
  Vector Column(int j) const {
    return Temporary<Vector>([&](Vector *v) { GetColumn(j, v); });
  }
  Vector Diagonal(int k) const {
    return Temporary<Vector>([&](Vector *v) { GetDiagonal(k, v); });
  }

  bool SetRow(int i, const Vector &v) const {
    if (!RowFits(i, "SetRow", v.Size() == columns)) return false;
    qor_vector_storage::CopyElements(table[i] + 1, FirstOf(v), columns);
    return true;
  }
  bool SetRow(int i, T x) const {
    if (!RowFits(i, "SetRow")) return false;
    std::fill(table[i] + 1, table[i] + columns + 1, x);
    return true;
  }
  bool SetColumn(int j, const Vector &v) const {
    if (!ColumnFits(j, "SetColumn", v.Size() == rows)) return false;
    for (int i = 1; i <= rows; ++i) table[i][j] = v[i];
    return true;
  }
  bool SetColumn(int j, T x) const {
    if (!ColumnFits(j, "SetColumn")) return false;
    for (int i = 1; i <= rows; ++i) table[i][j] = x;
    return true;
  }
  bool SetDiagonal(int k, const Vector &v) const {
    if (!DiagonalFits(k, "SetDiagonal")) return false;
    int n = rows - std::abs(k);
    if (v.Size() != n) {
      ReportIndex("SetDiagonal");
      return false;
    }
    for (int i = 1; i <= n; ++i) DiagonalElement(k, i) = v[i];
    return true;
  }
  bool SetDiagonal(int k, T x) const {
    if (!DiagonalFits(k, "SetDiagonal")) return false;
    for (int i = 1; i <= rows - std::abs(k); ++i) DiagonalElement(k, i) = x;
    return true;
  }

 private:
  void ReportIndex(const char *operation) const {
    QorReportError(classText, QOR_INDEX_OUT_OF_RANGE, qorKindFunction, operation);
  }
  // `sizeFits` is the caller's check of a vector's size against the row or column.
  bool RowFits(int i, const char *operation, bool sizeFits = true) const {
    if (qor_vector_storage::StretchFits(1, i, rows) && sizeFits) return true;
    ReportIndex(operation);
    return false;
  }
  bool ColumnFits(int j, const char *operation, bool sizeFits = true) const {
    if (qor_vector_storage::StretchFits(1, j, columns) && sizeFits) return true;
    ReportIndex(operation);
    return false;
  }
};

using Access = AccessOf<double>;

// Files. The text form is the dimensions " %d %d\n", then each row's elements and "\n"; the
// binary form two 4-byte ints, then the whole block, element 0 included.

// What a file reader produced: storage owned until handed to a matrix; empty for dimensions
// below 1.
template <class T>
struct FileContent {
  T **table = nullptr;
  int rows = 0;
  int columns = 0;
};

// `noRoom` has been reported already.
enum class ReadStatus { ok, cantOpen, unreadable, noDimensions, outOfRange, badShape, noRoom };

template <class T>
ReadStatus Discard(FileContent<T> *content, ReadStatus status) {
  Free(content->table);
  *content = FileContent<T>();
  return status;
}

template <class T>
ReadStatus Allocate(int rows, int columns, const char *classText, FileContent<T> *content) {
  if (rows < 1 || columns < 1) return ReadStatus::ok;
  content->table = NewTableOf<T>(rows, columns, classText, "Initialize");
  if (content->table == nullptr) return ReadStatus::noRoom;
  content->rows = rows;
  content->columns = columns;
  return ReadStatus::ok;
}

// Each value of the text form takes at least a separator and a digit.
template <class T>
ReadStatus ReadText(FILE *file, const char *classText, FileContent<T> *content) {
  long size = QorFileSize(file);
  int rows, columns;
  if (size < 0 || !QorReadTextInt(file, &rows) || !QorReadTextInt(file, &columns))
    return ReadStatus::unreadable;
  long long count = rows >= 1 && columns >= 1 ? ElementCount(rows, columns) : 0;
  if (count > size / 2) return ReadStatus::unreadable;
  ReadStatus status = Allocate(rows, columns, classText, content);
  if (status != ReadStatus::ok) return status;
  for (long long k = 1; k <= count; ++k)
    if (!qor_vector_storage::ReadTextElement(file, &content->table[0][k]))
      return Discard(content, ReadStatus::unreadable);
  return ReadStatus::ok;
}

template <class T>
ReadStatus ReadBinary(FILE *file, const char *classText, FileContent<T> *content) {
  long size = QorFileSize(file);
  int32_t dimensions[2];
  if (size < static_cast<long>(sizeof dimensions) ||
      std::fread(dimensions, sizeof(int32_t), 2, file) != 2)
    return ReadStatus::unreadable;
  int rows = dimensions[0], columns = dimensions[1];
  if (rows < 1 || columns < 1) return ReadStatus::ok;
  long long count = ElementCount(rows, columns) + 1;
  if (count > (size - static_cast<long>(sizeof dimensions)) / static_cast<long>(sizeof(T)))
    return ReadStatus::unreadable;
  ReadStatus status = Allocate(rows, columns, classText, content);
  if (status != ReadStatus::ok) return status;
  if (std::fread(content->table[0], sizeof(T), count, file) != static_cast<size_t>(count))
    return Discard(content, ReadStatus::unreadable);
  return ReadStatus::ok;
}

template <class T>
using Reader = ReadStatus (*)(FILE *, const char *, FileContent<T> *);

template <class T>
ReadStatus ReadMatrixFile(const char *fileName, bool binary, Reader<T> reader,
                          const char *classText, FileContent<T> *content) {
  FILE *file = std::fopen(fileName, binary ? "rb" : "r");
  if (file == nullptr) return ReadStatus::cantOpen;
  ReadStatus status = reader(file, classText, content);
  std::fclose(file);
  return status;
}

// The constructors report as "FILE", the loads as "Load" ("Load *" when the binary file cannot
// be opened); binary read failures do not name the file.
inline void ReportRead(const char *classText, ReadStatus status, const char *fileName, bool binary,
                       bool constructor) {
  const char *kind = constructor ? qorKindConstructor : qorKindFunction;
  const char *operation = constructor ? "FILE" : "Load";
  switch (status) {
    case ReadStatus::cantOpen:
      QorReportFileError(classText, QOR_CANT_OPEN_FILE, fileName, kind,
                         binary && !constructor ? "Load *" : operation);
      break;
    case ReadStatus::unreadable:
      if (binary)
        QorReportError(classText, QOR_CANT_READ_FILE, kind, operation);
      else
        QorReportFileError(classText, QOR_CANT_READ_FILE, fileName, kind, operation);
      break;
    case ReadStatus::outOfRange:
      QorReportFileError(classText, QOR_INDEX_OUT_OF_RANGE, fileName, kind, operation);
      break;
    case ReadStatus::noDimensions:
      QorFatalError("%s EOF", classText);
      break;
    case ReadStatus::badShape:
      QorReportError(classText, QOR_DIMENSION_CHECK_FAILURE, kind, operation);
      break;
    case ReadStatus::ok:
    case ReadStatus::noRoom:
      break;
  }
}

inline bool WriteTextElement(FILE *file, double value) {
  return std::fprintf(file, " %22.15le", value) >= 0;
}

inline bool WriteTextElement(FILE *file, int value) {
  return qor_vector_storage::WriteTextElement(file, value);
}

// The rows of a table in the order of its row pointers, each ended by a line feed.
template <class T>
bool WriteTextRows(FILE *file, const T *const *table, int rows, int columns) {
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j)
      if (!WriteTextElement(file, table[i][j])) return false;
    if (std::fputs("\n", file) < 0) return false;
  }
  return true;
}

// The text form of a table of rows x columns elements (null when empty).
template <class T>
bool WriteText(FILE *file, const T *const *table, int rows, int columns) {
  return std::fprintf(file, " %d %d\n", rows, columns) >= 0 &&
         WriteTextRows(file, table, rows, columns);
}

// The dimensions as 4-byte ints, then the block as it is in memory; nothing more when empty.
template <class T>
bool WriteBinary(FILE *file, const T *block, int rows, int columns) {
  const int32_t dimensions[2] = {rows, columns};
  if (std::fwrite(dimensions, sizeof(int32_t), 2, file) != 2) return false;
  size_t count = block ? static_cast<size_t>(ElementCount(rows, columns)) + 1 : 0;
  return count == 0 || std::fwrite(block, sizeof(T), count, file) == count;
}

}  // namespace qor_row_table

// The storage, construction, access, assignment and file handling of the dense matrix classes
// QorMatrix and QorMatrixInt. Both keep `rowTable` (a row table, null when empty), `rows`,
// `columns`, `size` (rows x columns + 1, 0 when empty), `objectNumber` and `temporaryFlag`, and
// befriend this template; `classText` heads the reports and `className` names the class in
// them. Rows or columns below 1 give the empty matrix.
template <class Matrix>
class QorRowTableStorage {
 public:
  using T = std::remove_pointer_t<std::remove_pointer_t<decltype(Matrix::rowTable)>>;
  using Vector = qor_row_table::VectorOf<T>;
  using Content = qor_row_table::FileContent<T>;
  using ReadStatus = qor_row_table::ReadStatus;

  constexpr QorRowTableStorage(const char *classText, const char *className)
      : classText(classText), className(className) {}

  void Report(QorMessage message, const char *kind, const char *operation) const {
    QorReportError(classText, message, kind, operation);
  }
  qor_row_table::AccessOf<T> Table(const Matrix &A) const {
    return {A.rowTable, A.rows, A.columns, classText, className};
  }
  static bool IndexFits(const Matrix &A, int i, int j) {
    return i >= 1 && i <= A.rows && j >= 1 && j <= A.columns;
  }
  static T *Block(const Matrix &A) { return A.rowTable ? A.rowTable[0] : nullptr; }

  // Storage

  T **NewStorage(int rows, int columns) const {
    return qor_row_table::NewTableOf<T>(rows, columns, classText, "Initialize");
  }
  static void Release(Matrix *A) {
    qor_row_table::Free(A->rowTable);
    A->rowTable = nullptr;
    A->rows = A->columns = A->size = 0;
  }
  // A null table leaves the matrix empty. A new shape clears the temporary mark, as a
  // re-sizing initializes the matrix anew.
  static void Install(Matrix *A, T **table, int rows, int columns) {
    if (rows != A->rows || columns != A->columns) A->temporaryFlag = 0;
    Release(A);
    if (table == nullptr) return;
    A->rowTable = table;
    A->rows = rows;
    A->columns = columns;
    A->size = static_cast<int>(qor_row_table::ElementCount(rows, columns) + 1);
  }
  // New storage filled from `first` when given, then the old storage released; so `first` may
  // point into the old storage. A failure leaves the matrix empty.
  bool ReplaceStorage(Matrix *A, int rows, int columns, const T *first) const {
    T **table = nullptr;
    if (rows >= 1 && columns >= 1) {
      table = NewStorage(rows, columns);
      if (table == nullptr) {
        Release(A);
        return false;
      }
      if (first) CopyValues(table[0] + 1, first, qor_row_table::ElementCount(rows, columns));
    }
    Install(A, table, rows, columns);
    return true;
  }
  static void Clear(Matrix *A) {
    if (A->rowTable) QorParallelClear(A->rowTable[0], A->size);
  }
  void Resize(Matrix *A, int rows, int columns) const {
    if (rows < 1 || columns < 1) rows = columns = 0;
    if (rows != A->rows || columns != A->columns) ReplaceStorage(A, rows, columns, nullptr);
  }
  void ChangeDimensions(Matrix *A, int rows, int columns, char noZero) const {
    Resize(A, rows, columns);
    if (!noZero) Clear(A);
  }
  static void Exchange(Matrix *A, Matrix *B) {
    std::swap(A->rowTable, B->rowTable);
    std::swap(A->rows, B->rows);
    std::swap(A->columns, B->columns);
    std::swap(A->size, B->size);
  }

  // Construction

  // A new number, not temporary, and rows x columns elements, not cleared.
  void Initialize(Matrix *A, int rows, int columns) const {
    A->temporaryFlag = 0;
    A->objectNumber = Matrix::NewObjectNumber();
    A->rowTable = nullptr;
    A->rows = A->columns = A->size = 0;
    if (rows >= 1 && columns >= 1) Install(A, NewStorage(rows, columns), rows, columns);
  }
  void InitializeZeroed(Matrix *A, int rows, int columns) const {
    Initialize(A, rows, columns);
    Clear(A);
  }
  // rows x columns values in row order; `values` is read only when there is storage.
  void InitializeWith(Matrix *A, int rows, int columns, const T *values) const {
    Initialize(A, rows, columns);
    CopyValues(First(*A), values, qor_row_table::ElementCount(A->rows, A->columns));
  }
  // The value-list constructor; fewer values than elements are refused.
  void InitializeFromList(Matrix *A, int rows, int columns, const T *values, int count) const {
    if (rows >= 1 && columns >= 1 && qor_row_table::ElementCount(rows, columns) > count) {
      Initialize(A, 0, 0);
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, className);
      return;
    }
    InitializeWith(A, rows, columns, values);
  }
  // The rows x columns block of source whose first element is (iRow, jColumn); the leading
  // block (at (1, 1)) reports a misfit as a dimension failure, any other as an index failure.
  void InitializeBlock(Matrix *A, int rows, int columns, int iRow, int jColumn,
                       const Matrix &source, QorMessage misfit) const {
    if (!qor_vector_storage::StretchFits(rows, iRow, source.rows) ||
        !qor_vector_storage::StretchFits(columns, jColumn, source.columns)) {
      Initialize(A, 0, 0);
      Report(misfit, qorKindConstructor, "SubQorMatrix");
      return;
    }
    Initialize(A, rows, columns);
    for (int i = 1; i <= rows; ++i)
      CopyValues(A->rowTable[i] + 1, source.rowTable[iRow + i - 1] + jColumn, columns);
  }
  // The n x 1 column of v.
  void InitializeColumn(Matrix *A, const Vector &v) const {
    InitializeWith(A, v.Size(), 1, qor_row_table::FirstOf(v));
  }
  void InitializeCopy(Matrix *A, const Matrix &source) const {
    Initialize(A, source.rows, source.columns);
    if (A->rowTable) CopyValues(A->rowTable[0], source.rowTable[0], A->size);
  }
  // Takes the storage over; the number too when source is a marked temporary.
  static void InitializeByMove(Matrix *A, Matrix *source) {
    if (source->temporaryFlag) {
      A->objectNumber = source->objectNumber;
      Matrix::CountTakenOverObject();
      source->temporaryFlag = 0;
    } else {
      A->objectNumber = Matrix::NewObjectNumber();
    }
    A->temporaryFlag = 0;
    A->rowTable = nullptr;
    A->rows = A->columns = A->size = 0;
    Exchange(A, source);
  }
  static void Destroy(Matrix *A) {
    Release(A);
    Matrix::CountDestroyedObject();
  }

  // Access

  T Value(const Matrix &A, int i, int j, const char *kind, const char *operation) const {
    if (IndexFits(A, i, j)) return A.rowTable[i][j];
    Report(QOR_INDEX_OUT_OF_RANGE, kind, operation);
    return T();
  }
  T &Reference(Matrix *A, int i, int j) const {
    if (IndexFits(*A, i, j)) return A->rowTable[i][j];
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
    return qor_vector_storage::Scratch<T>();
  }
  void SetValue(Matrix *A, int i, int j, T x) const {
    if (IndexFits(*A, i, j))
      A->rowTable[i][j] = x;
    else
      Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetValue");
  }
  // v's elements become A's elements in row order; v must have rows x columns elements.
  static void CopyDataFromVector(Matrix *A, const Vector &v) {
    long long n = qor_row_table::ElementCount(A->rows, A->columns);
    if (v.Size() != n) {
      QorFatalError("%sCopyDataFromVector", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
      return;
    }
    CopyValues(First(*A), qor_row_table::FirstOf(v), n);
  }

  // Views: v looks at the whole block in row order, or at row i; storage v owned is released.

  static void UseAsVector(Matrix *A, Vector *v) {
    MakeView(A->rowTable ? A->rowTable[0] : nullptr, A->rows * A->columns, v);
  }
  void UseRowAsVector(Matrix *A, int i, Vector *v) const {
    if (!qor_vector_storage::StretchFits(1, i, A->rows)) {
      Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "UseMatrixRowAsVector");
      return;
    }
    MakeView(A->rowTable[i], A->columns, v);
  }

  // Assignment and comparison

  void Assign(Matrix *A, const Matrix &source) const {
    if (A == &source) return;
    Resize(A, source.rows, source.columns);
    if (A->rowTable && A->rows == source.rows && A->columns == source.columns)
      CopyValues(A->rowTable[0], source.rowTable[0], A->size);
  }
  static void MoveAssign(Matrix *A, Matrix *source) {
    if (A == source) return;
    Install(A, source->rowTable, source->rows, source->columns);
    source->rowTable = nullptr;
    source->rows = source->columns = source->size = 0;
  }
  // The n x 1 column of v; v may be a view of A.
  void AssignColumn(Matrix *A, const Vector &v) const {
    const T *first = qor_row_table::FirstOf(v);
    if (v.Size() == A->rows && A->columns == 1)
      CopyValues(First(*A), first, A->rows);
    else
      ReplaceStorage(A, v.Size(), 1, first);
  }
  // 0 clears the whole block, element 0 included.
  static void SetAllElements(Matrix *A, T x) {
    if (x == T())
      Clear(A);
    else if (A->rowTable)
      std::fill(A->rowTable[0] + 1, A->rowTable[0] + A->size, x);
  }
  // Same object, or same dimensions and the same bytes in every element.
  static bool Equal(const Matrix &A, const Matrix &B) {
    if (A.objectNumber == B.objectNumber) return true;
    if (A.rows != B.rows || A.columns != B.columns) return false;
    size_t n = static_cast<size_t>(qor_row_table::ElementCount(A.rows, A.columns));
    return n == 0 || std::memcmp(First(A), First(B), n * sizeof(T)) == 0;
  }

  // Files

  // Reads a file into A, which is left as it was when the file is refused. The binary
  // constructor refuses dimensions below 1; the other readers give the empty matrix.
  void ReadFile(Matrix *A, const char *fileName, bool binary, qor_row_table::Reader<T> reader,
                bool constructor) const {
    Content content;
    ReadStatus status =
        qor_row_table::ReadMatrixFile(fileName, binary, reader, classText, &content);
    qor_row_table::ReportRead(classText, status, fileName, binary, constructor);
    if (status != ReadStatus::ok) return;
    if (constructor && binary && content.table == nullptr) {
      Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "FILE");
      return;
    }
    Install(A, content.table, content.rows, content.columns);
  }
  void ReadFile(Matrix *A, const char *fileName, bool binary, bool constructor) const {
    ReadFile(A, fileName, binary,
             binary ? qor_row_table::ReadBinary<T> : qor_row_table::ReadText<T>, constructor);
  }
  // The text file opens with mode "w", the binary one with "wb".
  void Save(const Matrix &A, const char *fileName, bool binary) const {
    FILE *file = std::fopen(fileName, binary ? "wb" : "w");
    if (file == nullptr) {
      QorReportFileError(classText, QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
      return;
    }
    bool written = Write(A, file, binary);
    if (std::fclose(file) != 0) written = false;
    if (!written) Report(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
  }
  // The file form of A onto an open file; false when a write failed.
  static bool Write(const Matrix &A, FILE *file, bool binary) {
    return binary ? qor_row_table::WriteBinary(file, Block(A), A.rows, A.columns)
                  : qor_row_table::WriteText(file, A.rowTable, A.rows, A.columns);
  }

  // The head every print-out of a dense matrix begins with.
  static void PrintHead(const Matrix &A) {
    QorPrintMessage("\nQorMatrix No.%d", A.objectNumber);
    QorPrintMessage("\nrows %d columns %d\n", A.rows, A.columns);
  }

 private:
  static T *First(const Matrix &A) { return A.rowTable ? A.rowTable[0] + 1 : nullptr; }
  static void CopyValues(T *target, const T *source, long long n) {
    if (n > 0) std::memmove(target, source, static_cast<size_t>(n) * sizeof(T));
  }
  // `elements` is where the view's element 0 would be: its element k is elements[k].
  static void MakeView(T *elements, int n, Vector *v) {
    v->Release();
    v->elements = elements;
    v->dimensions = n;
    v->subVectorFlag = 0;
    v->matrixViewFlag = 1;
  }

  const char *classText;
  const char *className;
};

#endif
