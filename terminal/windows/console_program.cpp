// The programs' entry on Windows: the console or pipes on either side, behind the same key
// decoders and screen sinks as the POSIX back end.
//
// The console: keys come as key events from its input buffer (console_key_decoder.h); the screen
// goes through the same renderer as a POSIX terminal, understood by the console's virtual-terminal
// processing (Windows 10 and later), and is written in UTF-16, so that the Cyrillic texts show
// whatever the console's code page. Ctrl+C and Ctrl+Break are the break key; closing the
// console window ends the program as the break key does. The console's modes and the x87
// precision are put back on every way out; its code pages are never changed.
//
// Pipes and files: bytes are keys and rows are UTF-8 lines, as on POSIX systems, read and
// written as raw bytes (no CR LF translation).

#include "terminal/terminal.h"

#include "model/x87.h"

#include "terminal/console_key_decoder.h"
#include "terminal/key_decoder.h"
#include "terminal/program_body.h"
#include "terminal/screen_sink.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <windows.h>

namespace kalm {
namespace {

// Set by the control handler, which Windows runs on a thread of its own.
std::atomic<bool> breakRequested{false};
HANDLE wakeEvent = nullptr; // set with every break request: a wait for keys ends
HANDLE mainThread = nullptr;

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        breakRequested = true;
        SetEvent(wakeEvent);
        // A read or write blocked on a pipe returns, as EINTR makes it on POSIX systems.
        CancelSynchronousIo(mainThread);
        if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
            event == CTRL_SHUTDOWN_EVENT) {
            // Windows ends the process when this returns: leave the main flow time to finish.
            Sleep(4000);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

bool takeBreak() {
    return breakRequested.exchange(false);
}

struct Session {
    Charset charset;
    HANDLE input;
    HANDLE output;
    bool inputIsConsole;
    bool outputIsConsole;
    DWORD originalInputMode = 0;
    DWORD originalOutputMode = 0;
    bool screenDrawn = false; // the renderer's escape sequences reach the console
    Console console;
    std::unique_ptr<ScreenSink> sink;
    ConsoleKeyDecoder consoleKeys;
    PipeKeyDecoder pipeKeys;
    std::vector<Key> waiting; // decoded keys not yet taken
    std::size_t nextWaiting = 0;
    bool endOfInput = false;
    bool outputBroken = false;
    // Every change made to the console pushes what undoes it; leaving runs them backwards.
    std::vector<std::function<void()>> undo;

    Session(Charset table, HANDLE in, HANDLE out, bool inConsole, bool outConsole)
        : charset(std::move(table)), input(in), output(out), inputIsConsole(inConsole),
          outputIsConsole(outConsole), consoleKeys(charset), pipeKeys(charset) {}
};

Session* activeSession = nullptr;

bool isConsole(HANDLE handle, DWORD& mode) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

std::wstring utf16(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(),
                        length);
    return text;
}

enum class WriteResult : std::uint8_t { Written, Failed, Interrupted };

WriteResult writeToConsole(HANDLE output, std::string_view bytes) {
    const std::wstring text = utf16(bytes);
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
        if (!WriteConsoleW(output, text.data() + done, chunk, &written, nullptr) || written == 0) {
            return WriteResult::Failed;
        }
        done += written;
    }
    return WriteResult::Written;
}

// A write blocked by a reader that does not read (a full pipe) returns on a break request.
WriteResult writeToFile(HANDLE output, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            return GetLastError() == ERROR_OPERATION_ABORTED && breakRequested
                       ? WriteResult::Interrupted
                       : WriteResult::Failed;
        }
        bytes.remove_prefix(written);
    }
    return WriteResult::Written;
}

void send(Session& s, std::string& bytes) {
    if (!bytes.empty() && !s.outputBroken) {
        const WriteResult result =
            s.outputIsConsole ? writeToConsole(s.output, bytes) : writeToFile(s.output, bytes);
        if (result == WriteResult::Failed) {
            // Nobody reads the output any more: end the program as the break key does.
            s.outputBroken = true;
            breakRequested = true;
        } else if (result == WriteResult::Interrupted) {
            s.outputBroken = true; // a pipe that may never drain gets nothing more
        }
    }
    bytes.clear();
}

TerminalSize consoleSize(HANDLE output) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output, &info)) {
        return {};
    }
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return rows > 0 && columns > 0 ? TerminalSize{rows, columns} : TerminalSize{};
}

void enterConsole(Session& s) {
    if (s.inputIsConsole) {
        // Key events one by one, without echo; Ctrl+C stays with the control handler; size
        // changes come as events.
        const DWORD mode =
            (s.originalInputMode &
             ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                                 ENABLE_VIRTUAL_TERMINAL_INPUT)) |
            ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT;
        if (SetConsoleMode(s.input, mode)) {
            s.undo.push_back([&s] { SetConsoleMode(s.input, s.originalInputMode); });
        }
    }
    if (s.outputIsConsole) {
        const DWORD mode =
            s.originalOutputMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
        s.screenDrawn = SetConsoleMode(s.output, mode) != 0;
        if (s.screenDrawn) {
            s.undo.push_back([&s] { SetConsoleMode(s.output, s.originalOutputMode); });
        }
    }
    // Without virtual-terminal processing (before Windows 10) the rows go to the console as
    // lines of text, as to a pipe.
    s.sink = makeScreenSink(s.screenDrawn, s.charset);
    if (s.screenDrawn) {
        std::string setup = s.sink->enter(consoleSize(s.output));
        send(s, setup);
        s.undo.push_back([&s] {
            std::string restore = s.sink->leave(s.console.screen);
            send(s, restore);
        });
    }
}

void leaveConsole(Session& s) {
    if (s.screenDrawn) {
        send(s, s.sink->pending());
    }
    while (!s.undo.empty()) {
        const std::function<void()> action = std::move(s.undo.back());
        s.undo.pop_back();
        action();
    }
}

void leaveAtExit() {
    if (activeSession != nullptr) {
        leaveConsole(*activeSession);
    }
}

void repaint(Session& s) {
    if (s.screenDrawn) {
        s.sink->repaint(s.console.screen, consoleSize(s.output));
        send(s, s.sink->pending());
    }
}

ConsoleKeyEvent keyEventOf(const KEY_EVENT_RECORD& record) {
    ConsoleKeyEvent event;
    event.keyDown = record.bKeyDown != 0;
    event.repeatCount = record.wRepeatCount;
    event.virtualKey = record.wVirtualKeyCode;
    event.character = static_cast<char16_t>(record.uChar.UnicodeChar);
    event.controlKeys = record.dwControlKeyState;
    return event;
}

// Waits for console input or a break request; reads the events that are there.
void readConsoleKeys(Session& s) {
    const HANDLE handles[] = {s.input, wakeEvent};
    const DWORD ready = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
    if (ready != WAIT_OBJECT_0) {
        return; // the break request is taken by the caller
    }
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(s.input, records, 64, &count)) {
        s.endOfInput = true;
        return;
    }
    bool resized = false;
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType == KEY_EVENT) {
            s.consoleKeys.feed(keyEventOf(records[i].Event.KeyEvent), s.waiting);
        } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
            resized = true;
        }
    }
    if (resized) {
        repaint(s);
    }
}

void readPipeBytes(Session& s) {
    unsigned char bytes[4096];
    DWORD count = 0;
    if (!ReadFile(s.input, bytes, sizeof bytes, &count, nullptr)) {
        if (GetLastError() == ERROR_OPERATION_ABORTED) {
            return; // a break request cancelled the read
        }
        count = 0; // a closed pipe (ERROR_BROKEN_PIPE) ends the input as the end of a file does
    }
    if (count == 0) {
        s.endOfInput = true;
        s.pipeKeys.finish(s.waiting);
        return;
    }
    for (DWORD i = 0; i < count; ++i) {
        s.pipeKeys.feed(bytes[i], s.waiting);
    }
}

Key nextKey(Session& s) {
    for (;;) {
        if (s.nextWaiting < s.waiting.size()) {
            return s.waiting[s.nextWaiting++];
        }
        s.waiting.clear();
        s.nextWaiting = 0;
        if (takeBreak()) {
            return keyBreak;
        }
        if (s.endOfInput) {
            return keyEndOfInput;
        }
        ResetEvent(wakeEvent);
        if (breakRequested) {
            continue; // came between the test and the reset
        }
        if (s.inputIsConsole) {
            readConsoleKeys(s);
        } else {
            readPipeBytes(s);
        }
    }
}

void discardWaiting(Session& s) {
    s.waiting.clear();
    s.nextWaiting = 0;
    if (s.inputIsConsole) {
        s.consoleKeys.reset();
        FlushConsoleInputBuffer(s.input);
    }
}

void observe(Session& s, const ScreenState& screen, const ScreenEvent& event) {
    s.sink->observe(screen, event);
    if (event.change == ScreenChange::OperationDone) {
        send(s, s.sink->pending());
    }
}

std::string programName() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name(path, length);
    name = name.substr(name.find_last_of("\\/") + 1);
    if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".exe") == 0) {
        name.resize(name.size() - 4);
    }
    return name.empty() ? "kalm" : name;
}

} // namespace

int runConsoleProgram(CodePage codePage, const std::function<void(Console&)>& body) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    const bool inputIsConsole = isConsole(input, inputMode);
    const bool outputIsConsole = isConsole(output, outputMode);
    Session session(localCharset(codePage), input, output, inputIsConsole, outputIsConsole);
    Session& s = session;
    s.originalInputMode = inputMode;
    s.originalOutputMode = outputMode;

    wakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
    // A parent that ignores Ctrl+C (cmd.exe running a batch) passes that on to its children;
    // the break key must reach this program.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onControl, TRUE);
    s.undo.push_back([] { SetConsoleCtrlHandler(onControl, FALSE); });
    // Windows may start a process with a 53-bit significand; long double needs all 64.
    const std::uint16_t controlWord = x87::controlWord();
    x87::setControlWord(static_cast<std::uint16_t>(controlWord | 0x0300));
    s.undo.push_back([controlWord] { x87::setControlWord(controlWord); });

    activeSession = &s;
    static const bool atExitRegistered = std::atexit(leaveAtExit) == 0;
    (void)atExitRegistered;
    enterConsole(s);

    s.console.keys.nextKey = [&s] { return nextKey(s); };
    s.console.keys.discardWaiting = [&s] { discardWaiting(s); };
    s.console.keys.takeBreakRequest = takeBreak;
    s.console.observer = [&s](const ScreenState& screen, const ScreenEvent& event) {
        observe(s, screen, event);
    };

    const BodyOutcome outcome = runBody(s.console, body);

    s.sink->finish(s.console.screen);
    send(s, s.sink->pending());
    leaveConsole(s);
    activeSession = nullptr;
    return reportOutcome(outcome, programName().c_str());
}

Charset localCharset(CodePage codePage) {
    return builtInCharset(codePage);
}

} // namespace kalm
