// Storage, access, files and print-outs of the band matrices, written once over the element type.
#include "matrix/matrix_band.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/array_kernels.h"
#include "foundation/file_input.h"
#include "foundation/messages.h"
#include "foundation/save.h"
#include "matrix/row_table.h"

namespace {

// What differs between the element types: names, print and file formats.
template <class T>
struct Traits;

// Print-outs show 14 digits after the point, while files get 15 so that a saved value reads back
// closer to the one stored. The filler is as wide as a printed element (23 characters), so the
// columns of QorPrint stay aligned.
template <>
struct Traits<double> {
  static constexpr const char *classText = "QorMatrixBand class\n";
  static constexpr const char *name = "QorMatrixBand";
  static void PrintElement(double x) { QorPrintMessage(" %22.14e", x); }
  static void PrintFiller() { QorPrintMessage("           .           "); }
  static bool WriteElement(FILE *file, double x) { return std::fprintf(file, " %22.15le", x) >= 0; }
  static bool ReadElement(FILE *file, double *x) { return QorReadTextDouble(file, x); }
};

// An element is printed in at least 5 characters, and the filler takes the same 5.
template <>
struct Traits<int> {
  static constexpr const char *classText = "QorMatrixIntBand class\n";
  static constexpr const char *name = "QorMatrixIntBand";
  static void PrintElement(int x) { QorPrintMessage(" %4d", x); }
  static void PrintFiller() { QorPrintMessage("    ."); }
  static bool WriteElement(FILE *file, int x) { return std::fprintf(file, " %d", x) >= 0; }
  static bool ReadElement(FILE *file, int *x) { return QorReadTextInt(file, x); }
};

// Errors are reported under the class text of the element type, so the int and double classes name
// themselves.
template <class T>
void Report(QorMessage message, const char *kind, const char *operation) {
  QorReportError(Traits<T>::classText, message, kind, operation);
}

// The block size rows x width + 1 is an int.
constexpr long long maxSlots = INT_MAX;

// A shape as the callers give it, checked and with its widths clamped to rows - 1. Empty when
// rows or columns are below 1.
struct Shape {
  // 0 for an empty shape, with both widths then 0 as well.
  int rows = 0;
  // Diagonals below the main one, at most rows - 1.
  int lower = 0;
  // Diagonals above the main one, at most rows - 1.
  int upper = 0;
};

// A shape with rows or columns below 1 is accepted as empty, even when the other count is
// positive: 0 x 5 gives rows 0. Otherwise it must be square with non-negative widths. Widths are
// clamped: 4 rows with lower 7 give lower 3.
bool ShapeFits(int rows, int columns, int lower, int upper, Shape *shape) {
  *shape = Shape();
  if (rows <= 0 || columns <= 0) return true;
  if (rows != columns || lower < 0 || upper < 0) return false;
  shape->rows = rows;
  shape->lower = std::min(lower, rows - 1);
  shape->upper = std::min(upper, rows - 1);
  return true;
}

// The slots of n rows of lower + upper + 1, and slot 0, counted in 64 bits, which hold it for
// any non-negative ints.
long long BlockSlots(int n, int lower, int upper) {
  // Computed in 64 bits so that n * width cannot overflow before the check against maxSlots. For
  // example, 5 rows, lower 1 and upper 2 give width 4 and 21 slots.
  const long long width = 1LL + lower + upper;
  return n * width + 1;
}

long long BlockSlots(const Shape &s) { return BlockSlots(s.rows, s.lower, s.upper); }

// The number of elements of the band: the corner rows lack lower (lower + 1) / 2 and
// upper (upper + 1) / 2 of the rows x width slots.
long long BandElements(const Shape &s) {
  // Same example: 21 - 1 - 1 - 3 = 16 elements, which is 5 on the diagonal, 4 below it and 4 + 3
  // above it.
  return BlockSlots(s) - 1 - s.lower * (s.lower + 1LL) / 2 - s.upper * (s.upper + 1LL) / 2;
}

// Files

// `noRoom` has been reported already.
using qor_row_table::ReadStatus;

// An empty shape allocates nothing and leaves the content empty. When Allocate fails it has
// already reported the failure itself.
template <class T>
ReadStatus Allocated(const Shape &s, QorBandStorage<T> *content) {
  if (s.rows == 0) return ReadStatus::ok;
  return content->Allocate(s.rows, s.lower, s.upper, Traits<T>::classText, "Initialize")
             ? ReadStatus::ok
             : ReadStatus::noRoom;
}

// Each value of the text form takes at least a separator and a digit, which bounds the band a
// file of this size can hold.
template <class T>
ReadStatus ReadText(FILE *file, bool constructor, QorBandStorage<T> *content) {
  // The size is taken before any header value is read.
  long fileSize = QorFileSize(file);
  int header[4];
  for (int &value : header)
    if (!QorReadTextInt(file, &value)) return ReadStatus::unreadable;
  Shape s;
  // A constructor refuses an empty shape, while Load accepts one and ends with an empty matrix.
  if (!ShapeFits(header[0], header[1], header[2], header[3], &s) || (constructor && s.rows == 0))
    return ReadStatus::badShape;
  // This is checked before allocating, so a header asking for a huge band in a short file costs no
  // memory. A 100-byte file can hold at most 50 values.
  if (BandElements(s) > fileSize / 2) return ReadStatus::unreadable;
  ReadStatus status = Allocated(s, content);
  if (status != ReadStatus::ok) return status;
  // Only positions inside the band are read, row by row, in the order WriteText writes them. Every
  // other slot keeps the zero given by calloc.
  for (int i = 1; i <= content->rows; ++i)
    for (int j = content->FirstColumn(i); j <= content->LastColumn(i); ++j)
      if (!Traits<T>::ReadElement(file, &content->rowPointer[i][j])) return ReadStatus::unreadable;
  return ReadStatus::ok;
}

// Four 4-byte ints, then the whole block, slot 0 included.
template <class T>
ReadStatus ReadBinary(FILE *file, bool constructor, QorBandStorage<T> *content) {
  // The header here is four 4-byte ints in the machine's byte order.
  long fileSize = QorFileSize(file);
  int32_t header[4];
  for (int32_t &value : header)
    if (std::fread(&value, sizeof value, 1, file) != 1) return ReadStatus::unreadable;
  Shape s;
  if (!ShapeFits(header[0], header[1], header[2], header[3], &s) || (constructor && s.rows == 0))
    return ReadStatus::badShape;
  // An empty shape has no block to read.
  if (s.rows == 0) return ReadStatus::ok;
  long long slots = BlockSlots(s);
  // The block must fit in the bytes after the header. Otherwise nothing is allocated.
  if (slots > (fileSize - static_cast<long>(sizeof header)) / static_cast<long>(sizeof(T)))
    return ReadStatus::unreadable;
  ReadStatus status = Allocated(s, content);
  if (status != ReadStatus::ok) return status;
  // The whole block is read, including slot 0 and the corner slots, just as WriteBinary writes it.
  if (std::fread(content->Block(), sizeof(T), slots, file) != static_cast<size_t>(slots))
    return ReadStatus::unreadable;
  return ReadStatus::ok;
}

template <class T>
bool WriteText(FILE *file, const QorBandStorage<T> &band) {
  // The text form is a header line, then one line per row holding only that row's band elements.
  if (std::fprintf(file, " %d %d %d %d\n", band.rows, band.columns, band.lower, band.upper) < 0)
    return false;
  for (int i = 1; i <= band.rows; ++i) {
    for (int j = band.FirstColumn(i); j <= band.LastColumn(i); ++j)
      if (!Traits<T>::WriteElement(file, band.rowPointer[i][j])) return false;
    if (std::fputs("\n", file) < 0) return false;
  }
  return true;
}

template <class T>
bool WriteBinary(FILE *file, const QorBandStorage<T> &band) {
  // The widths written are the stored, clamped ones.
  const int32_t header[4] = {band.rows, band.columns, band.lower, band.upper};
  if (std::fwrite(header, sizeof(int32_t), 4, file) != 4) return false;
  // An empty band has size 0, so only the header is written.
  size_t slots = static_cast<size_t>(band.size);
  return slots == 0 || std::fwrite(band.Block(), sizeof(T), slots, file) == slots;
}

}  // namespace

// QorBandStorage

template <class T>
bool QorBandStorage<T>::Allocate(int n, int lowerWidth, int upperWidth, const char *classText,
                                 const char *operation) {
  // The old storage is released first, so a failed allocation leaves the matrix empty rather than
  // unchanged.
  Release();
  long long slots = BlockSlots(n, lowerWidth, upperWidth);
  T **table = nullptr;
  T *block = nullptr;
  // Blocks above INT_MAX slots are not attempted, because size is an int. They fall through to the
  // no-room report.
  if (slots <= maxSlots) {
    table = static_cast<T **>(std::malloc((static_cast<size_t>(n) + 1) * sizeof(T *)));
    // calloc zeroes the block, so the slots outside the band read 0.
    block = static_cast<T *>(std::calloc(static_cast<size_t>(slots), sizeof(T)));
  }
  if (table == nullptr || block == nullptr) {
    std::free(table);
    std::free(block);
    QorReportError(classText, QOR_NO_ROOM_IN_HEAP, qorKindFunction, operation);
    return false;
  }
  rows = columns = n;
  lower = lowerWidth;
  upper = upperWidth;
  width = lower + upper + 1;
  size = static_cast<int>(slots);
  // table[0] keeps the block so that Release can free it.
  table[0] = block;
  // Row i's band occupies slots (i-1)*width + 1 to i*width. The pointer is offset so that column i
  // - lower falls on the first of them. Moving down a row moves the diagonal by width slots and by
  // one column, hence the step width - 1. With lower 1 and upper 2 (width 4), element (2,1) is
  // slot 5 and (1,1) is slot 2.
  table[1] = block + lower;
  for (int i = 2; i <= n; ++i) table[i] = table[i - 1] + width - 1;
  rowPointer = table;
  return true;
}

template <class T>
void QorBandStorage<T>::Release() {
  // The block is freed through table[0] before the table itself. An empty storage skips that step.
  if (rowPointer) std::free(rowPointer[0]);
  std::free(rowPointer);
  rowPointer = nullptr;
  rows = columns = size = lower = upper = width = 0;
}

template <class T>
void QorBandStorage<T>::SetZero() {
  // This clears the whole block, corner slots and slot 0 included.
  if (rowPointer) std::memset(rowPointer[0], 0, static_cast<size_t>(size) * sizeof(T));
}

template <class T>
void QorBandStorage<T>::Exchange(QorBandStorage *other) {
  // Every field moves together, so neither side is ever left with a table that does not match its
  // counts.
  std::swap(rows, other->rows);
  std::swap(columns, other->columns);
  std::swap(size, other->size);
  std::swap(lower, other->lower);
  std::swap(upper, other->upper);
  std::swap(width, other->width);
  std::swap(rowPointer, other->rowPointer);
}

// Only the double and int storages are instantiated.
template struct QorBandStorage<double>;
template struct QorBandStorage<int>;

// Construction and storage

template <class T>
QorBandMatrix<T>::QorBandMatrix(int rows, int columns, int lower, int upper)
    : objectNumber(NewObjectNumber()) {
  // The shape goes through the same checks and clamping as Reinitialize.
  Reinitialize(rows, columns, lower, upper);
}

template <class T>
QorBandMatrix<T>::QorBandMatrix(const QorBandMatrix &A)
    : QorBaseClass(A), objectNumber(NewObjectNumber()) {
  // The new copy gets its own object number and does not share A's.
  CopyStorage(A);
}

template <class T>
QorBandMatrix<T>::QorBandMatrix(const char *fileName) : objectNumber(NewObjectNumber()) {
  // The file is read in text form. A file that cannot be read is reported by ReadFile, and the
  // matrix is left with the storage it had.
  ReadFile(fileName, false, true);
}

template <class T>
QorBandMatrix<T>::QorBandMatrix(char, const char *fileName) : objectNumber(NewObjectNumber()) {
  // The char argument selects the binary form.
  ReadFile(fileName, true, true);
}

// Assigning a matrix to itself must not clear it first.
template <class T>
QorBandMatrix<T> &QorBandMatrix<T>::operator=(const QorBandMatrix &A) {
  // Without this guard, CopyStorage would call Reinitialize on the same shape, which zeroes the
  // band before copying it onto itself.
  if (&A != this) CopyStorage(A);
  return *this;
}

// The shape of A, then its whole block.
template <class T>
void QorBandMatrix<T>::CopyStorage(const QorBandMatrix &A) {
  const QorBandStorage<T> &source = A.band;
  // An equal shape is reused after being zeroed. Otherwise new storage is allocated.
  Reinitialize(source.rows, source.columns, source.lower, source.upper);
  // The sizes match only when Reinitialize got the storage, so a failed allocation copies nothing.
  if (band.size == source.size && band.size > 0)
    std::memcpy(band.Block(), source.Block(), static_cast<size_t>(band.size) * sizeof(T));
}

template <class T>
void QorBandMatrix<T>::Reinitialize(int rows, int columns, int lower, int upper) {
  // A refused shape is reported and leaves the storage as it was.
  Shape s;
  if (!ShapeFits(rows, columns, lower, upper, &s)) {
    Report<T>(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "Initialize");
    return;
  }
  // The comparison uses the clamped widths, so lower 9 and lower 99 on 5 rows count as the same
  // shape and only zero the block.
  if (s.rows == band.rows && s.lower == band.lower && s.upper == band.upper)
    band.SetZero();
  else if (s.rows == 0)
    band.Release();
  else
    band.Allocate(s.rows, s.lower, s.upper, Traits<T>::classText, "Initialize");
}

template <class T>
void QorBandMatrix<T>::SetZero() {
  band.SetZero();
}

// Access

template <class T>
T &QorBandMatrix<T>::operator()(int i, int j) {
  // Writes are rejected only where InBand fails. The reference then returned points at a
  // thread-local scratch value that is reset to T() on each call, so the write never reaches the
  // band.
  if (band.InBand(i, j)) return band.rowPointer[i][j];
  Report<T>(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
  thread_local T scratch;
  scratch = T();
  return scratch;
}

template <class T>
T QorBandMatrix<T>::operator()(int i, int j) const {
  // A position where InBand fails is reported and reads as T().
  if (band.InBand(i, j)) return band.rowPointer[i][j];
  Report<T>(QOR_DIMENSION_CHECK_FAILURE, qorKindOperator, "()");
  return T();
}

namespace {

// Diagonal k exists in the band; its rows are from max(1, 1 - k) on.
template <class T>
bool DiagonalFits(const QorBandStorage<T> &band, int k, bool sizeFits) {
  // Negative k counts diagonals below the main one: with lower 2, k = -2 is accepted and k = -3 is
  // refused. A size mismatch is reported with the same message.
  bool fits = (k < 0 ? -k <= band.lower : k <= band.upper) && sizeFits;
  if (!fits) Report<T>(QOR_DIMENSION_CHECK_FAILURE, qorKindFunction, "SetDiagonal");
  return fits;
}

}  // namespace

template <class T>
void QorBandMatrix<T>::SetDiagonal(int k, T value) {
  if (!DiagonalFits(band, k, true)) return;
  // Row i runs from max(1, 1 - k) to min(rows, rows - k). With 5 rows and k = 2 that is rows 1..3,
  // columns 3..5.
  for (int i = std::max(1, 1 - k); i <= std::min(band.rows, band.rows - k); ++i)
    band.rowPointer[i][i + k] = value;
}

template <class T>
void QorBandMatrix<T>::SetDiagonal(int k, const Vector &v) {
  // v must hold exactly rows - |k| values.
  if (!DiagonalFits(band, k, v.Size() == band.rows - std::abs(k))) return;
  const int first = std::max(1, 1 - k);
  for (int m = 1; m <= v.Size(); ++m) {
    // Element m goes to row first + m - 1. With 5 rows and k = -1, v has 4 values and v[1] lands
    // at (2,1).
    const int i = first + m - 1;
    band.rowPointer[i][i + k] = v[m];
  }
}

// Files

template <class T>
void QorBandMatrix<T>::ReadFile(const char *fileName, bool binary, bool constructor) {
  // The file is read into a separate storage, so any failure leaves the matrix unchanged.
  QorBandStorage<T> content;
  // This stays cantOpen only when fopen fails.
  ReadStatus status = ReadStatus::cantOpen;
  if (FILE *file = std::fopen(fileName, binary ? "rb" : "r")) {
    status =
        binary ? ReadBinary(file, constructor, &content) : ReadText(file, constructor, &content);
    std::fclose(file);
  }
  // ReportRead is given every status, ok included.
  qor_row_table::ReportRead(Traits<T>::classText, status, fileName, binary, constructor);
  // On success the new storage takes the matrix's place and the old one moves into content.
  if (status == ReadStatus::ok) band.Exchange(&content);
}

namespace {

template <class T>
void SaveFile(const char *fileName, bool binary, const QorBandStorage<T> &band) {
  // A failure to open is reported with the file name, apart from failures while writing.
  FILE *file = std::fopen(fileName, binary ? "wb" : "w");
  if (file == nullptr) {
    QorReportFileError(Traits<T>::classText, QOR_CANT_OPEN_FILE, fileName, qorKindFunction, "Save");
    return;
  }
  bool written = binary ? WriteBinary(file, band) : WriteText(file, band);
  // A failed fclose also counts as a write failure, since buffered output may not have reached the
  // file.
  if (std::fclose(file) != 0) written = false;
  if (!written) Report<T>(QOR_CANT_WRITE_FILE, qorKindFunction, "Save");
}

}  // namespace

template <class T>
void QorBandMatrix<T>::Save(const char *fileName) const {
  // The text form goes through WriteText.
  SaveFile(fileName, false, band);
}

template <class T>
void QorBandMatrix<T>::Save(char, const char *fileName) const {
  // The char argument selects the binary form.
  SaveFile(fileName, true, band);
}

// Within a QorSave, the text form is preceded by a newline. The binary form is the same as Save's.
QorSave &operator<<(QorSave &save, const QorMatrixBand &A) {
  return save.Put([&](FILE *file, bool binary) {
    return binary ? WriteBinary(file, A.band)
                  : std::fputs("\n", file) >= 0 && WriteText(file, A.band);
  });
}

// Print-outs

template <class T>
void QorBandMatrix<T>::QorPrint() {
  // Every column of every row is printed, with a filler wherever InBand fails.
  QorPrintMessage("\n%s No.%d", Traits<T>::name, objectNumber);
  QorPrintMessage("\nrows %d columns %d", band.rows, band.columns);
  QorPrintMessage("\nlowerBand %d upperBand %d\n", band.lower, band.upper);
  for (int i = 1; i <= band.rows; ++i) {
    for (int j = 1; j <= band.columns; ++j) {
      if (band.InBand(i, j))
        Traits<T>::PrintElement(band.rowPointer[i][j]);
      else
        Traits<T>::PrintFiller();
    }
    QorPrintMessage("\n");
  }
}

template <class T>
void QorBandMatrix<T>::PrintStructure() {
  QorPrintMessage("\n%s No.%d", Traits<T>::name, objectNumber);
  QorPrintMessage("\nrows %d columns %d\n", band.rows, band.columns);
  for (int i = 1; i <= band.rows; ++i) {
    for (int j = 1; j <= band.columns; ++j)
      QorPrintMessage("%s", i == j ? "+" : band.InBand(i, j) ? "x" : ".");
    QorPrintMessage("\n");
  }
}

// Only these two element types are instantiated.
template class QorBandMatrix<double>;
template class QorBandMatrix<int>;

// Free functions of both classes

void ChangeDimensions(int rows, int columns, int lower, int upper, QorMatrixBand *A) {
  // The contents are zeroed or reallocated as in Reinitialize.
  A->Reinitialize(rows, columns, lower, upper);
}

void ChangeDimensions(int rows, int columns, int lower, int upper, QorMatrixIntBand *A) {
  A->Reinitialize(rows, columns, lower, upper);
}

// The object number is kept.
void MakeEmpty(QorMatrixBand *A) { A->band.Release(); }

void MakeEmpty(QorMatrixIntBand *A) { A->band.Release(); }

// Only the storages trade places. Each object keeps its number.
void ExchangeStorage(QorMatrixBand *A, QorMatrixBand *B) { A->band.Exchange(&B->band); }

void ExchangeStorage(QorMatrixIntBand *A, QorMatrixIntBand *B) { A->band.Exchange(&B->band); }

// Not a constructor, so a file with an empty shape empties A.
void Load(QorMatrixBand *A, const char *fileName) { A->ReadFile(fileName, false, false); }

// The char argument selects the binary form.
void Load(QorMatrixBand *A, char, const char *fileName) { A->ReadFile(fileName, true, false); }

void Load(QorMatrixIntBand *A, const char *fileName) { A->ReadFile(fileName, false, false); }

void Load(QorMatrixIntBand *A, char, const char *fileName) { A->ReadFile(fileName, true, false); }

// From a sparse matrix

void StoredBandWidths(const QorMatrixSparse &S, int *lower, int *upper) {
  *lower = *upper = 0;
  // The widths come from the farthest stored element on each side of the diagonal, and stored
  // zeros count too. If S stores (3,1) and (1,4), lower is 2 and upper is 3. A diagonal-only S
  // gives 0 and 0.
  ForEachStoredElement(S, [&](int i, int j, double) {
    *lower = std::max(*lower, i - j);
    *upper = std::max(*upper, j - i);
  });
}

// Construction goes through the assignment below.
QorMatrixBand::QorMatrixBand(const QorMatrixSparse &S) { *this = S; }

QorMatrixBand &QorMatrixBand::operator=(const QorMatrixSparse &S) {
  int lower, upper;
  StoredBandWidths(S, &lower, &upper);
  Reinitialize(S.Rows(), S.Columns(), lower, upper);
  // Elements are copied only when the band ended with S's row count. A failed allocation leaves 0
  // rows.
  if (band.rows == S.Rows())
    ForEachStoredElement(S, [&](int i, int j, double value) { (*this)(i, j) = value; });
  return *this;
}

// Extremes

double QorMinAbs(int n, const double *v) { return ArrayMinAbs(n, v); }

// Starts from `start`, or from element (1, 1) and its position when fromFirst; a later element
// must be strictly better. With both pointers null the zeros outside the band count too.
template <class Key, class Better>
double QorMatrixBand::Extreme(double start, bool fromFirst, Key key, Better better, int *i,
                              int *j) const {
  // An empty matrix returns start as it is.
  double best = start;
  int iBest = 0, jBest = 0;
  bool found = false;
  // Element (1,1) lies on the diagonal, so it is in the band whenever there are rows.
  if (fromFirst && band.rows > 0) {
    best = key(band.rowPointer[1][1]);
    iBest = jBest = 1;
    found = true;
  }
  for (int r = 1; r <= band.rows; ++r)
    for (int c = band.FirstColumn(r); c <= band.LastColumn(r); ++c) {
      const double value = key(band.rowPointer[r][c]);
      // A later element must be strictly better, so on a tie the first one in row order wins.
      if (!better(value, best)) continue;
      best = value;
      iBest = r;
      jBest = c;
      found = true;
    }
  // The zeros outside the band have no single position to report, so they count only when no
  // position is asked for.
  if (i == nullptr && j == nullptr && band.LeavesZeros() && better(key(0.0), best)) best = key(0.0);
  // When nothing improved on start, the caller's i and j are left untouched. MaxAbs of an all-zero
  // band is such a case.
  if (found) {
    if (i) *i = iBest;
    if (j) *j = jBest;
  }
  return best;
}

namespace {

// The float limit from which the extremes of an empty matrix start.
constexpr double floatLimit = 3.4028234663852886e38;

// The key maps an element to the value being compared. The comparer says whether its first
// argument is strictly better.
const auto identity = [](double x) { return x; };
const auto magnitude = [](double x) { return std::fabs(x); };
const auto larger = [](double a, double b) { return a > b; };
const auto smaller = [](double a, double b) { return a < b; };

}  // namespace

double QorMatrixBand::Max(int *i, int *j) const {
  return Extreme(-floatLimit, true, identity, larger, i, j);
}

double QorMatrixBand::Min(int *i, int *j) const {
  return Extreme(floatLimit, true, identity, smaller, i, j);
}

double QorMatrixBand::MaxAbs(int *i, int *j) const {
  return Extreme(0.0, false, magnitude, larger, i, j);
}

double QorMatrixBand::MinAbs(int *i, int *j) const {
  return Extreme(floatLimit, true, magnitude, smaller, i, j);
}

// Magnitudes in 64 bits, since |INT_MIN| is no int.
template <class Key, class Better>
int QorMatrixIntBand::Extreme(Key key, Better better, int *i, int *j) const {
  // An empty matrix starts at 0 and reports position 0, 0.
  long long best = band.rows > 0 ? key(band.rowPointer[1][1]) : 0;
  int iBest = 0, jBest = 0;
  for (int r = 1; r <= band.rows; ++r)
    for (int c = band.FirstColumn(r); c <= band.LastColumn(r); ++c) {
      const long long value = key(band.rowPointer[r][c]);
      // The position moves whenever an element is at least as good as best, so a tie ends at the
      // last such element in row order. If 3 is at both (1,1) and (2,2), Max reports (2,2).
      if (better(value, best)) best = value;
      if (!better(best, value)) {
        iBest = r;
        jBest = c;
      }
    }
  if (i) *i = iBest;
  if (j) *j = jBest;
  // Only the magnitude of INT_MIN, 2^31, exceeds INT_MAX; it is returned as INT_MAX.
  return static_cast<int>(std::min<long long>(best, INT_MAX));
}

namespace {

// The values are widened so that both the value and magnitude keys yield long long.
const auto intValue = [](int x) { return static_cast<long long>(x); };
// std::llabs takes the int widened to long long, so INT_MIN gives 2^31 without overflow.
const auto intMagnitude = [](int x) { return std::llabs(x); };
const auto intLarger = [](long long a, long long b) { return a > b; };
const auto intSmaller = [](long long a, long long b) { return a < b; };

}  // namespace

// The position is the last maximum in row order.
int QorMatrixIntBand::Max(int *i, int *j) const { return Extreme(intValue, intLarger, i, j); }

// The position is the last minimum in row order.
int QorMatrixIntBand::Min(int *i, int *j) const { return Extreme(intValue, intSmaller, i, j); }

// The magnitudes of positive and negative values tie, and the later one wins.
int QorMatrixIntBand::MaxAbs(int *i, int *j) const {
  return Extreme(intMagnitude, intLarger, i, j);
}

// The search starts from |(1,1)| rather than a limit, so a matrix with rows always has a position
// to report.
int QorMatrixIntBand::MinAbs(int *i, int *j) const {
  return Extreme(intMagnitude, intSmaller, i, j);
}
