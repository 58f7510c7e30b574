// The base of every library class and the per-class object numbering.
#ifndef ORVANUM_FOUNDATION_BASE_CLASS_H
#define ORVANUM_FOUNDATION_BASE_CLASS_H

#include <atomic>

#include "foundation/messages.h"

class QorBaseClass {
 public:
  // The object's own print-out to the output file.
  virtual void QorPrint() = 0;

  // A line feed and the formatted title, then the print-out: always, or only while
  // `qorPrintFlag` is 'Y'.
  void PrintTitled(const char *format, ...) QOR_PRINTF_FORMAT(2, 3);
  void PrintTitledIfEnabled(const char *format, ...) QOR_PRINTF_FORMAT(2, 3);

 protected:
  QorBaseClass() = default;
  QorBaseClass(const QorBaseClass &) = default;
  QorBaseClass &operator=(const QorBaseClass &) = default;
  // Not virtual: objects are never destroyed through the base.
  ~QorBaseClass() = default;
};

// Class-wide counters of objects created and alive. An object's number is the created count
// after its own increment, so equal numbers mean the same object. The counters are atomic
// because user functions may build vectors inside parallel loops.
template <class Numbered>
class QorObjectNumbering {
 public:
  static inline std::atomic<int> createdObjects{0};
  static inline std::atomic<int> liveObjects{0};

 protected:
  static int NewObjectNumber() {
    liveObjects.fetch_add(1, std::memory_order_relaxed);
    return createdObjects.fetch_add(1, std::memory_order_relaxed) + 1;
  }
  // An object that takes over a temporary keeps its number: only the alive count grows.
  static void CountTakenOverObject() { liveObjects.fetch_add(1, std::memory_order_relaxed); }
  static void CountDestroyedObject() { liveObjects.fetch_sub(1, std::memory_order_relaxed); }
};

#endif
