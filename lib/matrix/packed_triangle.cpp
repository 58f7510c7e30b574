/*
 * Writes, reads and compares the elements of a packed triangle, and passes its file form to a save
 * stream. Both readers release the storage first, check the declared order against the file's size
 * before allocating, and empty the storage again if a read fails. Both shapes are instantiated
 * here, and Write lets the save stream choose the text or binary form on each call.
 */
#include "matrix/packed_triangle.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/file_input.h"
#include "foundation/save.h"

namespace qor_packed_triangle {

// The order is widened before multiplying: n = 65536 gives 2147516416 elements, which an int
// cannot hold.
long long Elements(int n) {
  const long long order = n;
  return order * (order + 1) / 2;
}

long long BlockSize(int n) {
  long long size = Elements(n) + 1;
  // The extra double is element 0, so n = 3 gives 3·4/2 + 1 = 7.
  return size <= INT_MAX ? size : -1;
}

}  // namespace qor_packed_triangle

using qor_packed_triangle::ReadStatus;

template <QorTriangle shape>
bool QorPackedTriangle<shape>::SameElements(const QorPackedTriangle &other) const {
  // Element 0 is skipped, and a size of at most 1 (empty storage) never reaches memcmp.
  return order_ == other.order_ &&
         (size_ <= 1 || std::memcmp(table_[0] + 1, other.table_[0] + 1,
                                    static_cast<size_t>(size_ - 1) * sizeof(double)) == 0);
}

template <QorTriangle shape>
bool QorPackedTriangle<shape>::WriteText(FILE *file) const {
  if (std::fprintf(file, " %d %d\n", order_, order_) < 0) return false;
  for (int i = 1; i <= order_; ++i) {
    const double *row = table_[i];
    // Only the stored columns are written, so row i of a lower triangle gives i numbers and an
    // upper one order − i + 1.
    for (int j = FirstColumn(i); j <= LastColumn(i); ++j)
      if (std::fprintf(file, " %22.15le", row[j]) < 0) return false;
    if (std::fputs("\n", file) < 0) return false;
  }
  return true;
}

template <QorTriangle shape>
bool QorPackedTriangle<shape>::WriteBinary(FILE *file) const {
  const int32_t dimensions[2] = {order_, order_};
  if (std::fwrite(dimensions, sizeof(int32_t), 2, file) != 2) return false;
  return size_ == 0 ||
         std::fwrite(table_[0], sizeof(double), size_, file) == static_cast<size_t>(size_);
}

// Each number of the text form takes at least a separator and a digit.
template <QorTriangle shape>
ReadStatus QorPackedTriangle<shape>::ReadText(FILE *file, const char *classText, int *rows,
                                              int *columns) {
  Release();
  long fileSize = QorFileSize(file);
  if (fileSize < 0 || !QorReadTextInt(file, rows) || !QorReadTextInt(file, columns))
    return ReadStatus::unreadable;
  // Unequal or non-positive dimensions leave the storage empty and still return ok.
  if (*rows != *columns || *rows < 1) return ReadStatus::ok;
  long long count = qor_packed_triangle::Elements(*rows);
  // Each number needs at least two bytes, so a count above half the file size cannot be present
  // and is refused before any allocation.
  if (count > fileSize / 2) return ReadStatus::unreadable;
  if (!Allocate(*rows, classText, "Initialize")) return ReadStatus::noRoom;
  double *element = table_[0];
  for (long long k = 1; k <= count; ++k)
    if (!QorReadTextDouble(file, &element[k])) return Refuse(ReadStatus::unreadable);
  return ReadStatus::ok;
}

template <QorTriangle shape>
ReadStatus QorPackedTriangle<shape>::ReadBinary(FILE *file, const char *classText, int *rows,
                                                int *columns) {
  Release();
  long fileSize = QorFileSize(file);
  int32_t dimensions[2];
  if (fileSize < static_cast<long>(sizeof dimensions) ||
      std::fread(dimensions, sizeof(int32_t), 2, file) != 2)
    return ReadStatus::unreadable;
  *rows = dimensions[0];
  *columns = dimensions[1];
  if (*rows != *columns || *rows < 1) return ReadStatus::ok;
  // Element 0 is counted too, because the binary form holds the whole block.
  long long count = qor_packed_triangle::Elements(*rows) + 1;
  if (count > (fileSize - static_cast<long>(sizeof dimensions)) / static_cast<long>(sizeof(double)))
    return ReadStatus::unreadable;
  if (!Allocate(*rows, classText, "Initialize")) return ReadStatus::noRoom;
  // After Allocate, size_ equals count, so exactly the block the size check allowed is read.
  if (std::fread(table_[0], sizeof(double), size_, file) != static_cast<size_t>(size_))
    return Refuse(ReadStatus::unreadable);
  return ReadStatus::ok;
}

template class QorPackedTriangle<QorTriangle::upper>;
template class QorPackedTriangle<QorTriangle::lower>;

namespace qor_packed_triangle {

template <QorTriangle shape>
QorSave &Write(QorSave &save, const QorPackedTriangle<shape> &triangle) {
  return save.Put([&](FILE *file, bool binary) {
    return binary ? triangle.WriteBinary(file) : triangle.WriteText(file);
  });
}

template QorSave &Write(QorSave &, const QorPackedTriangle<QorTriangle::upper> &);
template QorSave &Write(QorSave &, const QorPackedTriangle<QorTriangle::lower> &);

}  // namespace qor_packed_triangle
