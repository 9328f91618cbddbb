#pragma once
// The Console: the screen model, the line being edited, where keys come from and who watches
// the screen. The dialogue and the line editor talk only to this; back ends fill in the key
// source and the observer.

#include "console/screen.h"
#include "model/fault.h"

#include <array>
#include <cstdint>
#include <functional>

namespace kalm {

// A key is a character code 0..255 or one of these values outside the byte range.
using Key = int;
inline constexpr Key keyEnter = 1000;
inline constexpr Key keyBackspace = 1001;
inline constexpr Key keyLeft = 1002;
inline constexpr Key keyEsc = 1003;
inline constexpr Key keyWithoutCode = 1004; // function keys, other cursor keys, Alt+key...
inline constexpr Key keyBreak = 1005;       // the break key was pressed while waiting
inline constexpr Key keyEndOfInput = 1006;  // a pipe ran dry; ends the program as a break does

// Where keys come from. The break key is asynchronous: the key source says whether it was
// pressed since it was last asked, and forgets it once told.
struct KeySource {
    std::function<Key()> nextKey;           // blocks until a key is there
    std::function<void()> discardWaiting;   // drops keys typed ahead
    std::function<bool()> takeBreakRequest; // may be empty: no break key
};

inline bool takeBreakRequest(const KeySource& keys) {
    return keys.takeBreakRequest && keys.takeBreakRequest();
}

using ScreenObserver = std::function<void(const ScreenState&, const ScreenEvent&)>;

inline constexpr int lineBufferCapacity = 255;

struct LineBuffer {
    std::array<std::uint8_t, lineBufferCapacity> codes{};
    int length = 0;
    int readPosition = 0;
};

struct Console {
    ScreenState screen;
    LineBuffer line;
    KeySource keys;
    FaultState faults;
    ScreenObserver observer; // may be empty
    int operationDepth = 0;  // nesting of console operations; OperationDone at the outermost
};

// Brackets one console operation, so that nested operations (writeUsing -> writeText ->
// putText) are reported as one.
class ConsoleOperation {
public:
    explicit ConsoleOperation(Console& console) : console_(console) { ++console_.operationDepth; }
    ~ConsoleOperation();
    ConsoleOperation(const ConsoleOperation&) = delete;
    ConsoleOperation& operator=(const ConsoleOperation&) = delete;

private:
    Console& console_;
};

inline void notify(Console& console, ScreenChange change, int row = 0, int column = 0) {
    if (console.observer) {
        console.observer(console.screen, ScreenEvent{change, row, column});
    }
}

inline ConsoleOperation::~ConsoleOperation() {
    if (--console_.operationDepth == 0) {
        notify(console_, ScreenChange::OperationDone);
    }
}

} // namespace kalm
