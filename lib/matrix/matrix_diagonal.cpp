/*
 * Implements the diagonal matrix: its order-n diagonal lives in one heap block of n + 1 doubles
 * (`size`), read and written at slots 1..rows. NewBlock, Install and ReplaceStorage are the only
 * ways storage is taken, and Release the only way it is freed, so the pointer, `rows` and `size`
 * always change together. Files are read whole into a FileContent and installed only on success,
 * so a refused Load leaves the matrix untouched. The dense-matrix operations route their results
 * through ResizedTo, CopiedInto, RowsInto and OnTransposedCopy, which tell by SameObject whether
 * the result is also an input and then work in place or on a copy.
 */
#include "matrix/matrix_diagonal.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/array_kernels.h"
#include "foundation/file_input.h"
#include "foundation/machine.h"
#include "foundation/save.h"
#include "foundation/vector_int.h"
#include "foundation/vector_results.h"
#include "foundation/vector_storage.h"

using qor_vector_results::SameObject;

namespace {

const char *const classText = "QorMatrixDiagonal class\n";

void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(classText, message, kind, operation);
}

void ReportFile(QorMessage message, const char *fileName, const char *kind, const char *operation) {
  QorReportFileError(classText, message, fileName, kind, operation);
}

// Reports the operation's failure when `failed` holds.
bool Refused(bool failed, QorMessage message, const char *operation) {
  // Returns `failed`, so a caller can report and leave in one line: `if (Refused(...)) return;`.
  if (failed) Report(message, qorKindFunction, operation);
  return failed;
}

// The order n + 1 of the block is an int.
double *NewBlock(int n) {
  // For n = INT_MAX the slot count n + 1 would overflow an int, so nothing is allocated and the
  // failure is reported as no room.
  if (n < INT_MAX) return qor_vector_storage::NewBlock<double>(n, classText, "Initialize");
  Report(QOR_NO_ROOM_IN_HEAP, qorKindFunction, "Initialize");
  return nullptr;
}

// A given rows x columns (cleared unless noZero); false when the storage could not be had.
bool ResizedTo(int rows, int columns, QorMatrix *A, char noZero) {
  ChangeDimensions(rows, columns, A, noZero);
  // A negative row count is checked as 0 rows, and with no rows 0 columns are expected whatever
  // was asked; e.g. ResizedTo(-3, 5, ...) succeeds only for a 0 x 0 result.
  return A->Rows() == std::max(rows, 0) && A->Columns() == (rows > 0 ? columns : 0);
}

// C = A unless C is A; false when the copy could not be made.
bool CopiedInto(const QorMatrix &A, QorMatrix *C) {
  // Assignment can fail to get storage, so success is judged by the dimensions afterwards, not
  // assumed.
  if (!SameObject(A, *C)) *C = A;
  return C->Rows() == A.Rows() && C->Columns() == A.Columns();
}

// Sums and differences need a square A of order n.
bool SquareOfOrder(const QorMatrix &A, int n, const char *operation) {
  // QOR_INDEX_OUT_OF_RANGE is the message for a shape mismatch here; e.g. A 3 x 4 with n = 3 is
  // refused because 4 != 3.
  return !Refused(A.Columns() != n || A.Columns() != A.Rows(), QOR_INDEX_OUT_OF_RANGE, operation);
}

void AddToDiagonal(const QorMatrixDiagonal &D, QorMatrix *C) {
  // Only C(i, i) for i up to D.Rows() is touched; callers have made C square of that order first.
  for (int i = 1; i <= D.Rows(); ++i) (*C)[i][i] += D[i];
}

void SubtractFromDiagonal(const QorMatrixDiagonal &D, QorMatrix *C) {
  for (int i = 1; i <= D.Rows(); ++i) (*C)[i][i] -= D[i];
}

// c[j] = a[j] d[j], or a[j] / d[j], over the n columns of one row; c may be a.
void TimesColumns(int n, const double *a, const double *d, double *c) {
  // Each c[j] is written after a[j] and d[j] are read at the same index, so c may be a.
  for (int j = 0; j < n; ++j) c[j] = a[j] * d[j];
}

void DividedByColumns(int n, const double *a, const double *d, double *c) {
  for (int j = 0; j < n; ++j) c[j] = a[j] / d[j];
}

// C = A with each row passed through `row` (a, c): in place when C is A, otherwise into C
// re-sized (cleared when `clear`).
template <class Row>
void RowsInto(const QorMatrix &A, QorMatrix *C, bool clear, Row row) {
  // When C is A the rows are rewritten in place with no resize; otherwise C takes A's shape,
  // cleared only when `clear` (noZero is then 0).
  if (!SameObject(A, *C) && !ResizedTo(A.Rows(), A.Columns(), C, clear ? 0 : 1)) return;
  for (int i = 1; i <= A.Rows(); ++i) row(i, A.RowAddress(i), C->RowAddress(i));
}

// The transposed forms that run on a copy: C = B unless C is B, transposed in place, then
// `finish` on C.
template <class Finish>
void OnTransposedCopy(const QorMatrix &B, QorMatrix *C, Finish finish) {
  // If the copy fails, nothing is transposed and `finish` is not run.
  if (!CopiedInto(B, C)) return;
  TransposeInPlace(C);
  finish(C);
}

void ReportSingular(const char *operation) {
  // Only prints; callers carry on after it, setting the affected result to 0.
  QorPrintIfEnabled("\nSingular matrix in QorMatrixDiagonal::%s\n", operation);
}

// Files

enum class ReadStatus { ok, cantOpen, unreadable, noRoom };

// What a file holds: the order as read, and for an order >= 1 the elements.
struct FileContent {
  // Owned here until Install takes it or Discard frees it.
  double *block = nullptr;
  int order = 0;
};

// Frees a partly read block, so a refused file leaves nothing allocated.
ReadStatus Discard(FileContent *content) {
  std::free(content->block);
  content->block = nullptr;
  return ReadStatus::unreadable;
}

// The order n, then n elements, as text or as the machine stores them (a 4-byte int, 8-byte
// doubles). Each text element takes at least a separator and a digit, which bounds the order a
// file of this size can hold.
ReadStatus ReadContent(FILE *file, bool binary, FileContent *content) {
  long size = QorFileSize(file);
  int32_t n;
  // The binary order is a raw 4-byte int in the machine's byte order; a negative file size refuses
  // the file before anything is read.
  bool read =
      size >= 0 && (binary ? std::fread(&n, sizeof n, 1, file) == 1 : QorReadTextInt(file, &n));
  if (!read) return ReadStatus::unreadable;
  content->order = n;
  // An order <= 0 is a successful read with no block; the constructor reports it, while Load
  // installs the null block and so empties the matrix.
  if (n <= 0) return ReadStatus::ok;
  long room =
      binary ? (size - static_cast<long>(sizeof n)) / static_cast<long>(sizeof(double)) : size / 2;
  if (room < n) return ReadStatus::unreadable;
  // NewBlock reports the lack of room itself, which is why the callers report nothing further for
  // noRoom.
  content->block = NewBlock(n);
  if (content->block == nullptr) return ReadStatus::noRoom;
  if (binary)
    return std::fread(content->block + 1, sizeof(double), n, file) == static_cast<size_t>(n)
               ? ReadStatus::ok
               : Discard(content);
  for (int i = 1; i <= n; ++i)
    if (!QorReadTextDouble(file, &content->block[i])) return Discard(content);
  return ReadStatus::ok;
}

ReadStatus ReadFile(const char *fileName, bool binary, FileContent *content) {
  // The file is closed whatever ReadContent returns.
  FILE *file = std::fopen(fileName, binary ? "rb" : "r");
  if (file == nullptr) return ReadStatus::cantOpen;
  ReadStatus status = ReadContent(file, binary, content);
  std::fclose(file);
  return status;
}

// The order, then the elements on one line, or each on a line of its own.
bool WriteText(FILE *file, const double *elements, int n, bool elementLines) {
  // The order is written on a line of its own, then each element with 15 digits after the point;
  // the first failed write makes the result false.
  if (std::fprintf(file, " %d \n", n) < 0) return false;
  for (int i = 1; i <= n; ++i)
    if (std::fprintf(file, " %.15le", elements[i]) < 0 ||
        (elementLines && std::fputs("\n", file) < 0))
      return false;
  return true;
}

}  // namespace

// Storage

void QorMatrixDiagonal::Release() {
  std::free(elements);
  // With `rows` and `size` 0 every loop over the elements is skipped.
  elements = nullptr;
  rows = size = 0;
}

// A null block leaves the matrix empty.
void QorMatrixDiagonal::Install(double *block, int n) {
  // The old storage is released first, so `block` must not be the current one; a null block just
  // leaves the matrix empty.
  Release();
  if (block == nullptr) return;
  elements = block;
  rows = n;
  size = n + 1;
}

// New storage filled from `first` when given, then the old storage released; a failure leaves
// the matrix empty.
bool QorMatrixDiagonal::ReplaceStorage(int n, const double *first) {
  double *block = nullptr;
  if (n >= 1) {
    block = NewBlock(n);
    if (block == nullptr) {
      Release();
      return false;
    }
    // The copy is made before Install releases the old block, so `first` may point into the
    // matrix's own elements.
    if (first) qor_vector_storage::CopyElements(block + 1, first, n);
  }
  Install(block, n);
  return true;
}

bool QorMatrixDiagonal::AssignElements(int n, const double *first) {
  // Same order: the elements are copied over the existing block with no allocation.
  if (n != rows) return ReplaceStorage(n, first);
  qor_vector_storage::CopyElements(FirstElementAddress(), first, n);
  return true;
}

void ChangeDimensions(int n, QorMatrixDiagonal *D, char noZero) {
  // A negative order is taken as 0, which ReplaceStorage turns into an empty matrix.
  n = std::max(n, 0);
  // New storage only when the order changes; if it cannot be had the matrix is left empty and
  // nothing is cleared.
  if (n != D->rows && !D->ReplaceStorage(n, nullptr)) return;
  // Unless noZero, every slot of the block is set to 0, slot 0 included.
  if (!noZero && D->elements)
    std::memset(D->elements, 0, static_cast<size_t>(D->size) * sizeof(double));
}

// Only the storage goes; the object number stays.
void MakeEmpty(QorMatrixDiagonal *D) { D->Release(); }

void ExchangeStorage(QorMatrixDiagonal *A, QorMatrixDiagonal *B) {
  // Pointers and counts change places with no element copied; object numbers and flags stay with
  // their objects.
  std::swap(A->elements, B->elements);
  std::swap(A->rows, B->rows);
  std::swap(A->size, B->size);
}

// Construction

void QorMatrixDiagonal::Initialize(int n) {
  temporaryFlag = 0;
  // Every initialized object takes a fresh number from the counter.
  objectNumber = NewObjectNumber();
  elements = nullptr;
  rows = size = 0;
  // A failed allocation installs a null block, leaving the matrix empty; the elements are not
  // cleared here.
  if (n >= 1) Install(NewBlock(n), n);
}

QorMatrixDiagonal::QorMatrixDiagonal() { Initialize(0); }

QorMatrixDiagonal::QorMatrixDiagonal(int n) {
  Initialize(n);
  // The order equals `rows`, so no new storage is taken here.
  ChangeDimensions(rows, this);
}

// The char selects the form that skips the ChangeDimensions call of the (int) constructor.
QorMatrixDiagonal::QorMatrixDiagonal(char, int n) { Initialize(n); }

void QorMatrixDiagonal::InitializeFromList(int n, const double *values, int count) {
  // More values asked for than given is refused and the matrix stays empty; e.g. n = 3 with count
  // = 2.
  if (n > count) {
    Initialize(0);
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "QorMatrixDiagonal");
    return;
  }
  Initialize(n);
  // `rows`, not n, bounds the copy, so a failed allocation copies nothing.
  qor_vector_storage::CopyElements(FirstElementAddress(), values, rows);
}

QorMatrixDiagonal::QorMatrixDiagonal(int n, const double *values) {
  Initialize(n);
  qor_vector_storage::CopyElements(FirstElementAddress(), values, rows);
}

QorMatrixDiagonal::QorMatrixDiagonal(const QorVector &v) {
  Initialize(v.Size());
  qor_vector_storage::CopyElements(FirstElementAddress(), v.FirstElementAddress(), rows);
}

void QorMatrixDiagonal::InitializeFromFile(const char *fileName, bool binary) {
  Initialize(0);
  FileContent content;
  // The matrix is already empty, so every refusal below leaves it so.
  switch (ReadFile(fileName, binary, &content)) {
    case ReadStatus::cantOpen:
      // The text and binary forms report an unopenable file under different kinds and operation
      // names.
      if (binary)
        ReportFile(QOR_CANT_OPEN_FILE, fileName, qorKindConstructor, "FILE");
      else
        ReportFile(QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Constructor");
      return;
    case ReadStatus::unreadable:
      ReportFile(QOR_CANT_READ_FILE, fileName, qorKindConstructor, "FILE");
      return;
    case ReadStatus::noRoom:
      return;
    case ReadStatus::ok:
      break;
  }
  // A file holding an order <= 0 is reported as a dimension failure and the matrix stays empty.
  if (content.order <= 0)
    Report(QOR_DIMENSION_CHECK_FAILURE, qorKindConstructor, "FILE");
  else
    Install(content.block, content.order);
}

QorMatrixDiagonal::QorMatrixDiagonal(const char *fileName) { InitializeFromFile(fileName, false); }

QorMatrixDiagonal::QorMatrixDiagonal(char, const char *fileName) {
  InitializeFromFile(fileName, true);
}

QorMatrixDiagonal::QorMatrixDiagonal(const QorMatrixDiagonal &D) : QorBaseClass(D) {
  Initialize(D.rows);
  // All `size` slots are copied, slot 0 included; the copy gets its own object number.
  if (elements) qor_vector_storage::CopyElements(elements, D.elements, size);
}

QorMatrixDiagonal::QorMatrixDiagonal(QorMatrixDiagonal &&D) noexcept : QorBaseClass(D) {
  // A temporary hands over its object number, counted as taken over, and loses its flag; any other
  // source keeps its number and this object gets a new one.
  if (D.temporaryFlag) {
    objectNumber = D.objectNumber;
    CountTakenOverObject();
    D.temporaryFlag = 0;
  } else {
    objectNumber = NewObjectNumber();
  }
  // D receives whatever storage this object held before the exchange.
  ExchangeStorage(this, &D);
}

QorMatrixDiagonal::~QorMatrixDiagonal() {
  // The storage is freed before the destruction is counted.
  Release();
  CountDestroyedObject();
}

// Access

double QorMatrixDiagonal::GetValue(int i) const {
  // Out of range: reported, and 0.0 comes back.
  if (Refused(i < 1 || i > rows, QOR_INDEX_OUT_OF_RANGE, "GetValue")) return 0.0;
  return elements[i];
}

void QorMatrixDiagonal::SetValue(int i, double v) {
  // Out of range: reported, and nothing is written.
  if (!Refused(i < 1 || i > rows, QOR_INDEX_OUT_OF_RANGE, "SetValue")) elements[i] = v;
}

double &QorMatrixDiagonal::operator()(int i) {
  if (i >= 1 && i <= rows) return elements[i];
  Report(QOR_INDEX_OUT_OF_RANGE, qorKindOperator, "()");
  // An out-of-range index gets a reference to scratch storage, so writes through it never reach
  // the elements.
  return qor_vector_storage::Scratch<double>();
}

// Assignment and comparison

QorMatrixDiagonal &QorMatrixDiagonal::operator=(double c) {
  // Slots 1..rows become c; slot 0 is untouched, and an empty matrix is left as it is.
  if (elements) std::fill(elements + 1, elements + size, c);
  return *this;
}

QorMatrixDiagonal &QorMatrixDiagonal::operator=(const QorMatrixDiagonal &D) {
  // Self-assignment is skipped; a source of another order brings new storage, one of the same
  // order is copied in place.
  if (this != &D) AssignElements(D.rows, D.FirstElementAddress());
  return *this;
}

QorMatrixDiagonal &QorMatrixDiagonal::operator=(QorMatrixDiagonal &&D) noexcept {
  if (this != &D) {
    // This storage is freed first, so after the exchange D is empty; object numbers stay with
    // their objects.
    Release();
    ExchangeStorage(this, &D);
  }
  return *this;
}

QorMatrixDiagonal &QorMatrixDiagonal::operator=(const QorVector &v) {
  AssignElements(v.Size(), v.FirstElementAddress());
  return *this;
}

bool operator==(const QorMatrixDiagonal &A, const QorMatrixDiagonal &B) {
  // The same object number means the same object, so nothing is compared.
  if (A.GetObjectNumber() == B.GetObjectNumber()) return true;
  if (A.Rows() != B.Rows()) return false;
  // The comparison is byte by byte: 0.0 and -0.0 differ, and two NaNs with the same bits are
  // equal; two empty matrices are equal.
  return A.Rows() == 0 || std::memcmp(A.FirstElementAddress(), B.FirstElementAddress(),
                                      static_cast<size_t>(A.Rows()) * sizeof(double)) == 0;
}

bool operator!=(const QorMatrixDiagonal &A, const QorMatrixDiagonal &B) { return !(A == B); }

// The dense form

QorMatrix::QorMatrix(const QorMatrixDiagonal &D) {
  Initialize(0, 0);
  *this = D;
}

QorMatrix &QorMatrix::operator=(const QorMatrixDiagonal &D) {
  // E.g. D = (1, 2, 3) gives a 3 x 3 matrix with 1, 2, 3 on the diagonal and 0 elsewhere.
  Resize(D.Rows(), D.Rows());
  Clear();
  // A resize that got no storage leaves the cleared matrix and sets no diagonal.
  if (rows != D.Rows()) return *this;
  for (int i = 1; i <= rows; ++i) rowTable[i][i] = D[i];
  return *this;
}

// With a dense matrix

void Sum(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  // A is copied into C (skipped when C is A) and D is added to the diagonal; a failed copy adds
  // nothing.
  if (SquareOfOrder(A, D.Rows(), "Sum") && CopiedInto(A, C)) AddToDiagonal(D, C);
}

// D + A equals A + D, so the one implementation serves both orders.
void Sum(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C) { Sum(A, D, C); }

void Sum(QorMatrix *A, const QorMatrixDiagonal &D) { Sum(*A, D, A); }

void Sum(const QorMatrixDiagonal &D, QorMatrix *A) { Sum(*A, D, A); }

void Difference(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  if (SquareOfOrder(A, D.Rows(), "Difference") && CopiedInto(A, C)) SubtractFromDiagonal(D, C);
}

void Difference(QorMatrix *A, const QorMatrixDiagonal &D) { Difference(*A, D, A); }

void Difference(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C) {
  if (!SquareOfOrder(A, D.Rows(), "Difference")) return;
  // D - A is taken as (-A) + D; the diagonal is added only if the negation produced a matrix of
  // D's order.
  Negation(A, C);
  if (C->Rows() == D.Rows()) AddToDiagonal(D, C);
}

void Difference(const QorMatrixDiagonal &D, QorMatrix *A) { Difference(D, *A, A); }

// A D scales column j of A by d_j; e.g. row (1, 2) with D = (3, 4) becomes (3, 8).
void Product(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  if (Refused(A.Columns() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "Product")) return;
  RowsInto(A, C, true, [&](int, const double *a, double *c) {
    TimesColumns(A.Columns(), a, D.FirstElementAddress(), c);
  });
}

void Product(QorMatrix *A, const QorMatrixDiagonal &D) { Product(*A, D, A); }

void Product(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C) {
  // D A scales row i of A by d_i; C is not cleared, since each row is rewritten whole.
  if (Refused(A.Rows() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "Product")) return;
  RowsInto(A, C, false,
           [&](int i, const double *a, double *c) { ArrayProduct(A.Columns(), D[i], a, c); });
}

void Product(const QorMatrixDiagonal &D, QorMatrix *A) { Product(D, *A, A); }

// C(i, j) = A(j, i) d_j, row j of A at a time; A is read from a copy when it is the result.
void TProduct(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  if (Refused(A.Rows() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "TProduct")) return;
  // C has the transposed shape, so it cannot be overwritten while still read as A; the work is
  // done from a copy.
  if (SameObject(A, *C)) {
    const QorMatrix copy(A);
    TProduct(copy, D, C);
    return;
  }
  // No clearing is needed: every element of the columns x rows result is written below; e.g. A 2 x
  // 3 gives C 3 x 2.
  if (!ResizedTo(A.Columns(), A.Rows(), C, 1)) return;
  for (int j = 1; j <= A.Rows(); ++j) {
    const double *a = A[j];
    const double d = D[j];
    for (int i = 1; i <= A.Columns(); ++i) (*C)[i][j] = a[i] * d;
  }
}

void TProduct(QorMatrix *A, const QorMatrixDiagonal &D) { TProduct(*A, D, A); }

// D is its own transpose, so D^T A is D A and A D^T is A D.
void TProduct(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C) { Product(D, A, C); }

void TProduct(const QorMatrixDiagonal &D, QorMatrix *A) { Product(D, *A, A); }

void ProductT(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) { Product(A, D, C); }

void ProductT(QorMatrix *A, const QorMatrixDiagonal &D) { Product(*A, D, A); }

// D B^T needs B's columns to match the order of D, since they become the rows of B^T.
void ProductT(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C) {
  if (Refused(B.Columns() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "Product")) return;
  OnTransposedCopy(B, C, [&](QorMatrix *W) { Product(D, W); });
}

void ProductT(const QorMatrixDiagonal &D, QorMatrix *B) { ProductT(D, *B, B); }

// With vectors and diagonal matrices

void Product(const QorMatrixDiagonal &D, const QorVector &x, QorVector *y) {
  const int n = D.Rows();
  if (Refused(n != x.Size(), QOR_INDEX_OUT_OF_RANGE, "Product")) return;
  // When y is x no resize is needed: the elements are scaled in place.
  if (!SameObject(x, *y) && !qor_vector_results::ResizedTo(n, y)) return;
  TimesColumns(n, x.FirstElementAddress(), D.FirstElementAddress(), y->FirstElementAddress());
}

void Product(const QorMatrixDiagonal &D, QorVector *x) { Product(D, *x, x); }

QorVector operator*(const QorMatrixDiagonal &D, const QorVector &x) {
  // The product is formed into a temporary vector that is returned.
  return qor_vector_results::Temporary([&](QorVector *y) { Product(D, x, y); });
}

void Product(const QorMatrixDiagonal &D1, const QorMatrixDiagonal &D2, QorMatrixDiagonal *D3) {
  const int n = D1.Rows();
  if (Refused(n != D2.Rows(), QOR_INDEX_OUT_OF_RANGE, "Product")) return;
  // A result distinct from both inputs is resized without clearing, as TimesColumns writes every
  // element; one that is an input already has order n.
  if (!SameObject(D1, *D3) && !SameObject(D2, *D3)) {
    ChangeDimensions(n, D3, 1);
    if (D3->Rows() != n) return;
  }
  TimesColumns(n, D1.FirstElementAddress(), D2.FirstElementAddress(), D3->FirstElementAddress());
}

void Product(const QorMatrixDiagonal &D1, QorMatrixDiagonal *D2) { Product(D1, *D2, D2); }

void Product(QorMatrixDiagonal *D1, const QorMatrixDiagonal &D2) { Product(*D1, D2, D1); }

void Product(QorMatrixDiagonal *D) { Product(*D, *D, D); }

// Inverse products with the diagonal inverted

// After the report the row is scaled all the same, by the infinite reciprocal.
void IProduct(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C) {
  if (Refused(A.Rows() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "IProduct")) return;
  // C is not cleared, since every row is rewritten whole.
  RowsInto(A, C, false, [&](int i, const double *a, double *c) {
    if (D[i] == 0.0) QorFatalError("%s%sIProduct\nDiagonal %d = 0.", classText, qorKindFunction, i);
    ArrayProduct(A.Columns(), 1.0 / D[i], a, c);
  });
}

void IProduct(const QorMatrixDiagonal &D, QorMatrix *A) { IProduct(D, *A, A); }

void ITProduct(const QorMatrixDiagonal &D, const QorMatrix &A, QorMatrix *C) { IProduct(D, A, C); }

void ITProduct(const QorMatrixDiagonal &D, QorMatrix *A) { IProduct(D, *A, A); }

// Every d_j is tested before anything is divided; after a report the division goes on.
void ProductI(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  // A D^-1 needs A's columns to match the order of D.
  if (Refused(A.Columns() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "ProductI")) return;
  for (int j = 1; j <= D.Rows(); ++j)
    if (D[j] == 0.0) QorFatalError("%s%sProductI\nDiagonal %d = 0.", classText, qorKindFunction, j);
  RowsInto(A, C, true, [&](int, const double *a, double *c) {
    DividedByColumns(A.Columns(), a, D.FirstElementAddress(), c);
  });
}

void ProductI(QorMatrix *A, const QorMatrixDiagonal &D) { ProductI(*A, D, A); }

void ProductIT(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) { ProductI(A, D, C); }

void ProductIT(QorMatrix *A, const QorMatrixDiagonal &D) { ProductI(*A, D, A); }

void IProductT(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *C) {
  if (Refused(B.Columns() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "IProduct")) return;
  // D^-1 B^T: B is copied and transposed into C, then its rows are divided.
  OnTransposedCopy(B, C, [&](QorMatrix *W) { IProduct(D, W); });
}

void IProductT(const QorMatrixDiagonal &D, QorMatrix *B) { IProductT(D, *B, B); }

void TProductI(const QorMatrix &A, const QorMatrixDiagonal &D, QorMatrix *C) {
  // A^T D^-1 needs A's rows to match D, since they become the columns of A^T.
  if (Refused(A.Rows() != D.Rows(), QOR_INDEX_OUT_OF_RANGE, "ProductI")) return;
  OnTransposedCopy(A, C, [&](QorMatrix *W) { ProductI(W, D); });
}

void TProductI(QorMatrix *A, const QorMatrixDiagonal &D) { TProductI(*A, D, A); }

void IProduct(const QorMatrixDiagonal &D, const QorVector &b, QorVector *x) {
  // Unlike the matrix forms, a zero diagonal here is not fatal: Solve reports it and sets that
  // element to 0.
  if (!Refused(D.Rows() != b.Size(), QOR_DIMENSION_CHECK_FAILURE, "IProduct")) Solve(D, b, x);
}

void IProduct(const QorMatrixDiagonal &D, QorVector *bx) { IProduct(D, *bx, bx); }

// Solving, inverse, determinant, condition number

void Solve(const QorMatrixDiagonal &D, QorVector *bx) {
  if (Refused(D.Rows() != bx->Size(), QOR_DIMENSION_CHECK_FAILURE, "Solve")) return;
  for (int i = 1; i <= D.Rows(); ++i) {
    // E.g. D = (2, 0) and b = (4, 5) give x = (2, 0), with one singular report.
    if (D[i] != 0.0) {
      (*bx)[i] = (*bx)[i] / D[i];
    } else {
      ReportSingular("Solve");
      (*bx)[i] = 0.0;
    }
  }
}

void Solve(const QorMatrixDiagonal &D, const QorVector &b, QorVector *x) {
  if (Refused(D.Rows() != b.Size(), QOR_DIMENSION_CHECK_FAILURE, "Solve")) return;
  // b is copied into x (skipped when x is b), then solved in place.
  if (!SameObject(b, *x)) *x = b;
  Solve(D, x);
}

void Solve(const QorMatrixDiagonal &D, QorMatrix *BX) {
  if (Refused(D.Rows() != BX->Rows(), QOR_DIMENSION_CHECK_FAILURE, "Solve")) return;
  for (int i = 1; i <= D.Rows(); ++i) {
    double *row = BX->RowAddress(i);
    // Each row of BX is scaled by 1 / d_i; a zero d_i reports and zeroes the whole row.
    if (D[i] != 0.0) {
      ArrayProduct(BX->Columns(), 1.0 / D[i], row);
    } else {
      ReportSingular("Solve");
      std::fill(row, row + BX->Columns(), 0.0);
    }
  }
}

void Solve(const QorMatrixDiagonal &D, const QorMatrix &B, QorMatrix *X) {
  if (Refused(D.Rows() != B.Rows(), QOR_DIMENSION_CHECK_FAILURE, "Solve")) return;
  if (CopiedInto(B, X)) Solve(D, X);
}

char Inverse(QorMatrixDiagonal *D) {
  // E.g. D = (2, 0, 4) becomes (0.5, 0, 0.25) and 0 is returned; a zero element stays 0.
  char result = 1;
  for (int i = 1; i <= D->Rows(); ++i) {
    if ((*D)[i] != 0.0) {
      (*D)[i] = 1.0 / (*D)[i];
    } else {
      ReportSingular("Inverse");
      QorPrintIfEnabled("\nreturn = 0");
      result = 0;
    }
  }
  return result;
}

double QorMatrixDiagonal::Determinant() const {
  double determinant = 1.0;
  // The product over no elements is 1.0, so an empty matrix has determinant 1.
  for (int i = 1; i <= rows; ++i) determinant *= elements[i];
  return determinant;
}

double QorMatrixDiagonal::ConditionNumber() const {
  double smallest = MinAbs();
  // A zero smallest magnitude gives QOR_BIG instead of dividing; an empty matrix goes the same
  // way, its MinAbs being 0.
  return smallest == 0.0 ? QOR_BIG : MaxAbs() / smallest;
}

// Norms and extremes

double QorMatrixDiagonal::Extreme(double (*array)(int, const double *, int *), int *im) const {
  // An empty matrix gives 0.0 and leaves *im as it was.
  if (rows < 1) return 0.0;
  int position = 0;
  double value = array(rows, elements + 1, &position);
  // The array kernel counts from 0 over elements 1.., so 1 is added to give the matrix index.
  qor_vector_storage::SetIfGiven(im, position + 1);
  return value;
}

double QorMatrixDiagonal::Max(int *im) const { return Extreme(ArrayMax, im); }

double QorMatrixDiagonal::Min(int *im) const { return Extreme(ArrayMin, im); }

double QorMatrixDiagonal::MaxAbs(int *im) const { return Extreme(ArrayMaxAbs, im); }

double QorMatrixDiagonal::MinAbs(int *im) const { return Extreme(ArrayMinAbs, im); }

// The row, column and infinity norms of a diagonal matrix all come to its largest magnitude, each
// row and column holding one element.
double QorMatrixDiagonal::NormTotal() const { return rows * MaxAbs(); }

double QorMatrixDiagonal::NormInfinity() const { return MaxAbs(); }

double QorMatrixDiagonal::NormRows() const { return MaxAbs(); }

double QorMatrixDiagonal::Norm1() const { return MaxAbs(); }

double QorMatrixDiagonal::NormFrobenius() const { return SqrtSumSqr(rows, FirstElementAddress()); }

// Files

void QorMatrixDiagonal::Save(const char *fileName) const {
  FILE *file = std::fopen(fileName, "w");
  if (file == nullptr) {
    ReportFile(QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
    return;
  }
  bool written = WriteText(file, elements, rows, false);
  // The file is always closed, and a failed close counts as a failed write.
  if (std::fclose(file) != 0 || !written) Report(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
}

void QorMatrixDiagonal::Save(char, const char *fileName) const {
  FILE *file = std::fopen(fileName, "wb");
  if (file == nullptr) {
    ReportFile(QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
    return;
  }
  bool written = qor_vector_storage::WriteBinary(file, elements, rows);
  if (std::fclose(file) != 0 || !written) Report(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
}

QorSave &operator<<(QorSave &save, const QorMatrixDiagonal &D) {
  return save.Put([&](FILE *file, bool binary) {
    // The save stream's text form puts each element on a line of its own, unlike Save's single
    // line.
    return binary ? qor_vector_storage::WriteBinary(file, D.elements, D.rows)
                  : WriteText(file, D.elements, D.rows, true);
  });
}

void QorMatrixDiagonal::LoadFile(const char *fileName, bool binary) {
  FileContent content;
  // A refused file leaves the matrix unchanged; only a successful read touches it.
  switch (ReadFile(fileName, binary, &content)) {
    case ReadStatus::cantOpen:
      ReportFile(QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Load");
      return;
    case ReadStatus::unreadable:
      ReportFile(QOR_CANT_READ_FILE, fileName, qorKindFunction, "Load");
      return;
    case ReadStatus::noRoom:
      return;
    case ReadStatus::ok:
      // Install releases the old storage; a file of order <= 0 leaves the matrix empty with no
      // report, unlike the constructor.
      Install(content.block, content.order);
      return;
  }
}

void QorMatrixDiagonal::Load(const char *fileName) { LoadFile(fileName, false); }

void QorMatrixDiagonal::Load(char, const char *fileName) { LoadFile(fileName, true); }

// Print-out

void QorMatrixDiagonal::QorPrint() {
  QorPrintMessage("\nQorMatrixDiagonal No.%d", objectNumber);
  // Columns are printed equal to rows, as the matrix is square.
  QorPrintMessage("\nrows %d columns %d\n", rows, rows);
  for (int i = 1; i <= rows; ++i) QorPrintMessage("%4d  %22.14le\n", i, elements[i]);
}
