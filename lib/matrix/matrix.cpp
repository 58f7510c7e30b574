#include "matrix/matrix.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/file_input.h"
#include "foundation/vector_storage.h"
#include "matrix/row_table.h"

using qor_vector_storage::StretchFits;

namespace {

const char *const classText = "QorMatrix class\n";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

void ReportFile(QorMessage message, const char *fileName, const char *kind, const char *operation) {
  QorReportFileError(classText, message, fileName, kind, operation);
}

long long ElementCount(int rows, int columns) { return static_cast<long long>(rows) * columns; }

// The storage of a rows x columns matrix (both >= 1) is a row table. Element 0 of its block is
// set, so that binary files written from the block are reproducible. Null after a report.
double **NewStorage(int rows, int columns) {
  return qor_row_table::New(rows, columns, classText, "Initialize");
}

void CopyValues(double *target, const double *source, long long n) {
  if (n > 0) std::memmove(target, source, static_cast<size_t>(n) * sizeof(double));
}

qor_row_table::Access Table(double **rowTable, int rows, int columns) {
  return {rowTable, rows, columns, classText};
}

// Files

// What a file reader produced: storage owned until handed to a matrix; empty for dimensions
// below 1.
struct FileContent {
  double **table = nullptr;
  int rows = 0;
  int columns = 0;
};

// `noRoom` has been reported already.
enum class ReadStatus { ok, cantOpen, unreadable, noDimensions, outOfRange, noRoom };

ReadStatus Discard(FileContent *content, ReadStatus status) {
  qor_row_table::Free(content->table);
  *content = FileContent();
  return status;
}

ReadStatus Allocate(int rows, int columns, FileContent *content) {
  if (rows < 1 || columns < 1) return ReadStatus::ok;
  content->table = NewStorage(rows, columns);
  if (content->table == nullptr) return ReadStatus::noRoom;
  content->rows = rows;
  content->columns = columns;
  return ReadStatus::ok;
}

// Each value of the text form takes at least a separator and a digit.
ReadStatus ReadText(FILE *file, FileContent *content) {
  long size = QorFileSize(file);
  int rows, columns;
  if (size < 0 || !QorReadTextInt(file, &rows) || !QorReadTextInt(file, &columns))
    return ReadStatus::unreadable;
  long long count = rows >= 1 && columns >= 1 ? ElementCount(rows, columns) : 0;
  if (count > size / 2) return ReadStatus::unreadable;
  ReadStatus status = Allocate(rows, columns, content);
  if (status != ReadStatus::ok) return status;
  for (long long k = 1; k <= count; ++k)
    if (!QorReadTextDouble(file, &content->table[0][k]))
      return Discard(content, ReadStatus::unreadable);
  return ReadStatus::ok;
}

// Two 4-byte ints, then the whole block, element 0 included, as 8-byte doubles.
ReadStatus ReadBinary(FILE *file, FileContent *content) {
  long size = QorFileSize(file);
  int32_t dimensions[2];
  if (size < static_cast<long>(sizeof dimensions) ||
      std::fread(dimensions, sizeof(int32_t), 2, file) != 2)
    return ReadStatus::unreadable;
  int rows = dimensions[0], columns = dimensions[1];
  if (rows < 1 || columns < 1) return ReadStatus::ok;
  long long count = ElementCount(rows, columns) + 1;
  if (count > (size - static_cast<long>(sizeof dimensions)) / static_cast<long>(sizeof(double)))
    return ReadStatus::unreadable;
  ReadStatus status = Allocate(rows, columns, content);
  if (status != ReadStatus::ok) return status;
  if (std::fread(content->table[0], sizeof(double), count, file) != static_cast<size_t>(count))
    return Discard(content, ReadStatus::unreadable);
  return ReadStatus::ok;
}

// The dimensions, then row, column and value triples up to the end of the file; elements not
// named stay 0.
ReadStatus ReadRowColumnValue(FILE *file, FileContent *content) {
  int rows, columns;
  if (!QorReadTextInt(file, &rows) || !QorReadTextInt(file, &columns))
    return ReadStatus::noDimensions;
  ReadStatus status = Allocate(rows, columns, content);
  if (status != ReadStatus::ok) return status;
  if (content->table)
    std::memset(content->table[0], 0,
                (static_cast<size_t>(ElementCount(rows, columns)) + 1) * sizeof(double));
  while (!QorAtEndOfText(file)) {
    int i, j;
    double value;
    if (!QorReadTextInt(file, &i) || !QorReadTextInt(file, &j) || !QorReadTextDouble(file, &value))
      return Discard(content, ReadStatus::unreadable);
    if (!StretchFits(1, i, content->rows) || !StretchFits(1, j, content->columns))
      return Discard(content, ReadStatus::outOfRange);
    content->table[i][j] = value;
  }
  return ReadStatus::ok;
}

using Reader = ReadStatus (*)(FILE *, FileContent *);

ReadStatus ReadMatrixFile(const char *fileName, bool binary, Reader reader, FileContent *content) {
  FILE *file = std::fopen(fileName, binary ? "rb" : "r");
  if (file == nullptr) return ReadStatus::cantOpen;
  ReadStatus status = reader(file, content);
  std::fclose(file);
  return status;
}

// The constructors report as "FILE", the loads as "Load" ("Load *" when the binary file cannot
// be opened); binary read failures do not name the file.
void ReportRead(ReadStatus status, const char *fileName, bool binary, bool constructor) {
  const char *kind = constructor ? qorKindConstructor : qorKindFunction;
  const char *operation = constructor ? "FILE" : "Load";
  switch (status) {
    case ReadStatus::cantOpen:
      ReportFile(QOR_CANT_OPEN_FILE, fileName, kind, binary && !constructor ? "Load *" : operation);
      break;
    case ReadStatus::unreadable:
      if (binary)
        Report(QOR_CANT_READ_FILE, kind, operation);
      else
        ReportFile(QOR_CANT_READ_FILE, fileName, kind, operation);
      break;
    case ReadStatus::outOfRange:
      ReportFile(QOR_INDEX_OUT_OF_RANGE, fileName, kind, operation);
      break;
    case ReadStatus::noDimensions:
      QorFatalError("%s EOF", classText);
      break;
    case ReadStatus::ok:
    case ReadStatus::noRoom:
      break;
  }
}

bool WriteText(FILE *file, const double *block, int rows, int columns) {
  if (std::fprintf(file, " %d %d\n", rows, columns) < 0) return false;
  const double *element = block;
  for (int i = 1; i <= rows; ++i) {
    for (int j = 1; j <= columns; ++j)
      if (std::fprintf(file, " %22.15le", *++element) < 0) return false;
    if (std::fputs("\n", file) < 0) return false;
  }
  return true;
}

// The dimensions as 4-byte ints, then the block as it is in memory; nothing more when empty.
bool WriteBinary(FILE *file, const double *block, int rows, int columns) {
  const int32_t dimensions[2] = {rows, columns};
  if (std::fwrite(dimensions, sizeof(int32_t), 2, file) != 2) return false;
  size_t count = block ? static_cast<size_t>(ElementCount(rows, columns)) + 1 : 0;
  return count == 0 || std::fwrite(block, sizeof(double), count, file) == count;
}

void SaveFile(const char *fileName, bool binary, const double *block, int rows, int columns) {
  FILE *file = std::fopen(fileName, binary ? "wb" : "w");
  if (file == nullptr) {
    ReportFile(QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
    return;
  }
  bool written =
      binary ? WriteBinary(file, block, rows, columns) : WriteText(file, block, rows, columns);
  if (std::fclose(file) != 0) written = false;
  if (!written) Report(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
}

}  // namespace

// Storage

void QorMatrix::Release() {
  qor_row_table::Free(rowTable);
  rowTable = nullptr;
  rows = columns = size = 0;
}

// A null table leaves the matrix empty. A new shape clears the temporary mark, as a re-sizing
// initializes the matrix anew.
void QorMatrix::Install(double **table, int newRows, int newColumns) {
  if (newRows != rows || newColumns != columns) temporaryFlag = 0;
  Release();
  if (table == nullptr) return;
  rowTable = table;
  rows = newRows;
  columns = newColumns;
  size = static_cast<int>(ElementCount(rows, columns) + 1);
}

// New storage filled from `first` when given, then the old storage released; so `first` may
// point into the old storage. A failure leaves the matrix empty.
bool QorMatrix::ReplaceStorage(int newRows, int newColumns, const double *first) {
  double **table = nullptr;
  if (newRows >= 1 && newColumns >= 1) {
    table = NewStorage(newRows, newColumns);
    if (table == nullptr) {
      Release();
      return false;
    }
    if (first) CopyValues(table[0] + 1, first, ElementCount(newRows, newColumns));
  }
  Install(table, newRows, newColumns);
  return true;
}

void QorMatrix::Clear() {
  if (rowTable) std::memset(rowTable[0], 0, static_cast<size_t>(size) * sizeof(double));
}

void QorMatrix::Resize(int newRows, int newColumns) {
  if (newRows < 1 || newColumns < 1) newRows = newColumns = 0;
  if (newRows != rows || newColumns != columns) ReplaceStorage(newRows, newColumns, nullptr);
}

void ChangeDimensions(int rows, int columns, QorMatrix *A, char noZero) {
  A->Resize(rows, columns);
  if (!noZero) A->Clear();
}

void MakeEmpty(QorMatrix *A) { A->Release(); }

void ExchangeStorage(QorMatrix *A, QorMatrix *B) {
  std::swap(A->rowTable, B->rowTable);
  std::swap(A->rows, B->rows);
  std::swap(A->columns, B->columns);
  std::swap(A->size, B->size);
}

// Construction

void QorMatrix::Initialize(int newRows, int newColumns) {
  temporaryFlag = 0;
  objectNumber = NewObjectNumber();
  rowTable = nullptr;
  rows = columns = size = 0;
  if (newRows >= 1 && newColumns >= 1)
    Install(NewStorage(newRows, newColumns), newRows, newColumns);
}

QorMatrix::QorMatrix() { Initialize(0, 0); }

QorMatrix::QorMatrix(int rows, int columns) {
  Initialize(rows, columns);
  Clear();
}

QorMatrix::QorMatrix(char, int rows, int columns) { Initialize(rows, columns); }

void QorMatrix::InitializeFromList(int newRows, int newColumns, const double *values, int count) {
  if (newRows >= 1 && newColumns >= 1 && ElementCount(newRows, newColumns) > count) {
    Initialize(0, 0);
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "QorMatrix");
    return;
  }
  Initialize(newRows, newColumns);
  CopyValues(FirstElementAddress(), values, ElementCount(rows, columns));
}

QorMatrix::QorMatrix(int rows, int columns, const double *values) {
  Initialize(rows, columns);
  CopyValues(FirstElementAddress(), values, ElementCount(this->rows, this->columns));
}

QorMatrix::QorMatrix(const char *fileName) {
  Initialize(0, 0);
  ReadFile(fileName, FileForm::text, true);
}

QorMatrix::QorMatrix(const char *fileName, char) {
  Initialize(0, 0);
  ReadFile(fileName, FileForm::rowColumnValue, true);
}

QorMatrix::QorMatrix(char, const char *fileName) {
  Initialize(0, 0);
  ReadFile(fileName, FileForm::binary, true);
}

void QorMatrix::CopyBlockOf(const QorMatrix &A, int iRow, int jColumn) {
  for (int i = 1; i <= rows; ++i)
    CopyValues(rowTable[i] + 1, A.rowTable[iRow + i - 1] + jColumn, columns);
}

QorMatrix::QorMatrix(int rows, int columns, const QorMatrix &A) {
  if (!StretchFits(rows, 1, A.rows) || !StretchFits(columns, 1, A.columns)) {
    Initialize(0, 0);
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "SubQorMatrix");
    return;
  }
  Initialize(rows, columns);
  CopyBlockOf(A, 1, 1);
}

QorMatrix::QorMatrix(int rows, int columns, int iRow, int jColumn, const QorMatrix &A) {
  if (!StretchFits(rows, iRow, A.rows) || !StretchFits(columns, jColumn, A.columns)) {
    Initialize(0, 0);
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindConstructor, "SubQorMatrix");
    return;
  }
  Initialize(rows, columns);
  CopyBlockOf(A, iRow, jColumn);
}

QorMatrix::QorMatrix(const QorVector &v) {
  Initialize(v.Size(), 1);
  CopyValues(FirstElementAddress(), v.FirstElementAddress(), rows);
}

QorMatrix::QorMatrix(const QorMatrix &A) : QorBaseClass(A) {
  Initialize(A.rows, A.columns);
  if (rowTable) CopyValues(rowTable[0], A.rowTable[0], size);
}

QorMatrix::QorMatrix(QorMatrix &&A) noexcept : QorBaseClass(A) {
  if (A.temporaryFlag) {
    objectNumber = A.objectNumber;
    CountTakenOverObject();
    A.temporaryFlag = 0;
  } else {
    objectNumber = NewObjectNumber();
  }
  ExchangeStorage(this, &A);
}

QorMatrix::~QorMatrix() {
  Release();
  CountDestroyedObject();
}

// Access

double QorMatrix::GetValue(int i, int j) const {
  if (!IndexFits(i, j)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "GetValue");
    return 0.0;
  }
  return rowTable[i][j];
}

double &QorMatrix::operator()(int i, int j) {
  if (!IndexFits(i, j)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
    return qor_vector_storage::Scratch<double>();
  }
  return rowTable[i][j];
}

double QorMatrix::operator()(int i, int j) const {
  if (!IndexFits(i, j)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
    return 0.0;
  }
  return rowTable[i][j];
}

void QorMatrix::SetValue(int i, int j, double x) {
  if (!IndexFits(i, j)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "SetValue");
    return;
  }
  rowTable[i][j] = x;
}

QorVector QorMatrix::GetRow(int i) const { return Table(rowTable, rows, columns).Row(i); }

void QorMatrix::GetRow(int i, QorVector *v) const { Table(rowTable, rows, columns).GetRow(i, v); }

QorVector QorMatrix::GetColumn(int j) const { return Table(rowTable, rows, columns).Column(j); }

void QorMatrix::GetColumn(int j, QorVector *v) const {
  Table(rowTable, rows, columns).GetColumn(j, v);
}

QorVector QorMatrix::GetDiagonal(int k) const { return Table(rowTable, rows, columns).Diagonal(k); }

void QorMatrix::GetDiagonal(int k, QorVector *v) const {
  Table(rowTable, rows, columns).GetDiagonal(k, v);
}

void QorMatrix::SetRow(int i, const QorVector &v) { Table(rowTable, rows, columns).SetRow(i, v); }

void QorMatrix::SetRow(int i, double x) { Table(rowTable, rows, columns).SetRow(i, x); }

void QorMatrix::SetColumn(int j, const QorVector &v) {
  Table(rowTable, rows, columns).SetColumn(j, v);
}

void QorMatrix::SetColumn(int j, double x) { Table(rowTable, rows, columns).SetColumn(j, x); }

void QorMatrix::SetDiagonal(int k, const QorVector &v) {
  Table(rowTable, rows, columns).SetDiagonal(k, v);
}

void QorMatrix::SetDiagonal(int k, double x) {
  long long first = std::max(1LL, 1LL - k);
  long long last = std::min(static_cast<long long>(rows), static_cast<long long>(columns) - k);
  for (long long i = first; i <= last; ++i) rowTable[i][i + k] = x;
}

void CopyDataFromVector(QorMatrix *A, const QorVector &v) {
  long long n = ElementCount(A->Rows(), A->Columns());
  if (v.Size() != n) {
    QorFatalError("%sCopyDataFromVector", errorMessages[QOR_DIMENSION_CHECK_FAILURE]);
    return;
  }
  CopyValues(A->FirstElementAddress(), v.FirstElementAddress(), n);
}

// Views

// `elements` is where the view's element 0 would be: its element k is elements[k].
void QorMatrix::MakeView(double *elements, int n, QorVector *v) {
  v->Release();
  v->elements = elements;
  v->dimensions = n;
  v->subVectorFlag = 0;
  v->matrixViewFlag = 1;
}

void QorMatrix::UseMatrixAsVector(QorVector *v) {
  MakeView(rowTable ? rowTable[0] : nullptr, rows * columns, v);
}

void QorMatrix::UseMatrixRowAsVector(int i, QorVector *v) {
  if (!StretchFits(1, i, rows)) {
    Report(QOR_INDEX_OUT_OF_RANGE, qorKindFunction, "UseMatrixRowAsVector");
    return;
  }
  MakeView(rowTable[i], columns, v);
}

// Assignment

QorMatrix &QorMatrix::operator=(const QorMatrix &A) {
  if (this == &A) return *this;
  Resize(A.rows, A.columns);
  if (rowTable && rows == A.rows && columns == A.columns)
    CopyValues(rowTable[0], A.rowTable[0], size);
  return *this;
}

QorMatrix &QorMatrix::operator=(QorMatrix &&A) noexcept {
  if (this == &A) return *this;
  Install(A.rowTable, A.rows, A.columns);
  A.rowTable = nullptr;
  A.rows = A.columns = A.size = 0;
  return *this;
}

// v may be a view of this matrix.
QorMatrix &QorMatrix::operator=(const QorVector &v) {
  if (v.Size() == rows && columns == 1)
    CopyValues(FirstElementAddress(), v.FirstElementAddress(), rows);
  else
    ReplaceStorage(v.Size(), 1, v.FirstElementAddress());
  return *this;
}

QorMatrix &QorMatrix::operator=(double x) {
  SetAllElements(x);
  return *this;
}

void QorMatrix::SetAllElements(const double &x) {
  if (x == 0.0)
    Clear();
  else if (rowTable)
    std::fill(rowTable[0] + 1, rowTable[0] + size, x);
}

bool operator==(const QorMatrix &A, const QorMatrix &B) {
  if (A.GetObjectNumber() == B.GetObjectNumber()) return true;
  if (A.Rows() != B.Rows() || A.Columns() != B.Columns()) return false;
  size_t n = static_cast<size_t>(ElementCount(A.Rows(), A.Columns()));
  return n == 0 ||
         std::memcmp(A.FirstElementAddress(), B.FirstElementAddress(), n * sizeof(double)) == 0;
}

bool operator!=(const QorMatrix &A, const QorMatrix &B) { return !(A == B); }

// Files

void QorMatrix::ReadFile(const char *fileName, FileForm form, bool constructor) {
  bool binary = form == FileForm::binary;
  Reader reader = form == FileForm::text ? ReadText : binary ? ReadBinary : ReadRowColumnValue;
  FileContent content;
  ReadStatus status = ReadMatrixFile(fileName, binary, reader, &content);
  ReportRead(status, fileName, binary, constructor);
  if (status != ReadStatus::ok) return;
  if (constructor && binary && content.table == nullptr) {
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "FILE");
    return;
  }
  Install(content.table, content.rows, content.columns);
}

void Load(QorMatrix *A, const char *fileName) {
  A->ReadFile(fileName, QorMatrix::FileForm::text, false);
}

void Load(QorMatrix *A, char, const char *fileName) {
  A->ReadFile(fileName, QorMatrix::FileForm::binary, false);
}

void Load(QorMatrix *A, char, char, const char *fileName) {
  A->ReadFile(fileName, QorMatrix::FileForm::rowColumnValue, false);
}

void QorMatrix::Save(const char *fileName) const {
  SaveFile(fileName, false, rowTable ? rowTable[0] : nullptr, rows, columns);
}

void QorMatrix::Save(char, const char *fileName) const {
  SaveFile(fileName, true, rowTable ? rowTable[0] : nullptr, rows, columns);
}

// Print-out

void QorMatrix::QorPrint() {
  QorPrintMessage("\nQorMatrix No.%d", objectNumber);
  QorPrintMessage("\nrows %d columns %d\n", rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j)
      QorPrintMessage("%5d %5d     %22.14e\n", i, j, rowTable[i][j]);
}
