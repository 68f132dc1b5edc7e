#pragma once

#include "base/change_notifier.h"

#include <utility>

// A single value that tells its listeners when it really changes. Setting the value it
// already holds notifies nobody, so fast-changing readings (elapsed time, level) cost
// nothing while they stand still.
template <typename T>
class ValueHolder : public ChangeNotifier {
public:
  explicit ValueHolder(T initial = T{}, QObject* parent = nullptr)
      : ChangeNotifier(parent), _value(std::move(initial)) {}

  const T& value() const { return _value; }

  void set(T value) {
    if (value == _value) return;
    _value = std::move(value);
    notifyListeners();
  }

private:
  T _value;
};
