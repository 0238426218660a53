// Console services over a POSIX terminal: handles, modes (termios), raw bytes and key events.
// Standard input that is not a terminal has no input at all: reads fail at once, so a batch
// or CI run never waits for a key.
#include "winsys/winsys.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

DWORD last_error = ERROR_SUCCESS;

// Distinct non-null handles for the three standard streams.
HANDLE const kIn = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x10));
HANDLE const kOut = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x11));
HANDLE const kErr = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x12));

DWORD const kDefaultMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
DWORD input_mode = kDefaultMode;

// The terminal as it was before this layer first changed it; restored at exit and on a signal.
struct termios original;
volatile sig_atomic_t have_original = 0;
volatile sig_atomic_t changed = 0;

// Script of typed bytes (tests).
unsigned char *script = nullptr;
size_t script_len = 0;
size_t script_pos = 0;
bool script_on = false;

bool stdin_is_tty() { return isatty(STDIN_FILENO) == 1; }

void restore_terminal()
{
    if (have_original && changed) {
        tcsetattr(STDIN_FILENO, TCSANOW, &original);
        changed = 0;
    }
}

void on_signal(int sig)
{
    restore_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void capture_original()
{
    if (have_original) return;
    if (tcgetattr(STDIN_FILENO, &original) != 0) return;
    have_original = 1;
    std::atexit(restore_terminal);
    int const sigs[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (int s : sigs) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
            struct sigaction sa {};
            sa.sa_handler = on_signal;
            sigemptyset(&sa.sa_mask);
            sigaction(s, &sa, nullptr);
        }
    }
}

// Puts the terminal into the state of a console mode. Ctrl-C keeps its signal in every mode so
// that a user can always interrupt the program.
bool apply_mode(DWORD mode)
{
    capture_original();
    if (!have_original) return false;
    struct termios t = original;
    if (!(mode & ENABLE_LINE_INPUT)) {
        t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
        t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
    }
    if (!(mode & ENABLE_ECHO_INPUT)) t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (!(mode & ENABLE_PROCESSED_INPUT)) {
        t.c_iflag &= ~static_cast<tcflag_t>(IXON);
        t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
    }
    if (tcsetattr(STDIN_FILENO, TCSANOW, &t) != 0) return false;
    changed = 1;
    return true;
}

// Puts the terminal into the state a read in the mode needs; it stays so until the next read.
bool take_mode(DWORD mode)
{
    if (mode != kDefaultMode) return apply_mode(mode);
    capture_original();
    restore_terminal();
    return have_original != 0;
}

// Next input byte: 0..255, -1 at end of input, -2 when timeout_ms passed without one
// (timeout_ms < 0 waits as long as the terminal needs).
int next_byte(int timeout_ms)
{
    if (script_on) {
        if (script_pos >= script_len) return -1;
        return script[script_pos++];
    }
    if (!stdin_is_tty()) return -1;
    for (;;) {
        if (timeout_ms >= 0) {
            struct pollfd p {
                STDIN_FILENO, POLLIN, 0
            };
            int r = poll(&p, 1, timeout_ms);
            if (r == 0) return -2;
            if (r < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
        }
        unsigned char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1) return c;
        if (n < 0 && errno == EINTR) continue;
        return -1;
    }
}

bool input_handle(HANDLE h) { return h == kIn; }

bool console_present() { return script_on || stdin_is_tty(); }

// US layout: the key that types a punctuation character, and whether Shift is needed.
struct PunctKey {
    char plain;
    char shifted;
    WORD vk;
};
PunctKey const kPunct[] = {
    {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
    {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
    {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
    {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7},
};
char const kShiftedDigits[] = ")!@#$%^&*(";

void key_of_char(int c, KEY_EVENT_RECORD *k)
{
    k->uChar.AsciiChar = static_cast<CHAR>(c);
    if (c >= 'a' && c <= 'z') {
        k->wVirtualKeyCode = static_cast<WORD>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
        k->wVirtualKeyCode = static_cast<WORD>(c);
        k->dwControlKeyState |= SHIFT_PRESSED;
    } else if (c >= '0' && c <= '9') {
        k->wVirtualKeyCode = static_cast<WORD>(c);
    } else if (c == ' ') {
        k->wVirtualKeyCode = VK_SPACE;
    } else if (const char *d = std::strchr(kShiftedDigits, c); d != nullptr && c != 0) {
        k->wVirtualKeyCode = static_cast<WORD>('0' + (d - kShiftedDigits));
        k->dwControlKeyState |= SHIFT_PRESSED;
    } else {
        for (const PunctKey &p : kPunct) {
            if (c == p.plain) {
                k->wVirtualKeyCode = p.vk;
                return;
            }
            if (c == p.shifted) {
                k->wVirtualKeyCode = p.vk;
                k->dwControlKeyState |= SHIFT_PRESSED;
                return;
            }
        }
        k->wVirtualKeyCode = 0; // a byte no US key types
    }
}

// Modifier parameter of an escape sequence (";2" shift, ";5" ctrl, ...).
void apply_modifier(int m, KEY_EVENT_RECORD *k)
{
    if (m < 2) return;
    int bits = m - 1;
    if (bits & 1) k->dwControlKeyState |= SHIFT_PRESSED;
    if (bits & 2) k->dwControlKeyState |= LEFT_ALT_PRESSED;
    if (bits & 4) k->dwControlKeyState |= LEFT_CTRL_PRESSED;
}

WORD vk_of_tilde(int n)
{
    switch (n) {
        case 1:
        case 7: return VK_HOME;
        case 2: return VK_INSERT;
        case 3: return VK_DELETE;
        case 4:
        case 8: return VK_END;
        case 5: return VK_PRIOR;
        case 6: return VK_NEXT;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return static_cast<WORD>(VK_F1 + n - 11);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return static_cast<WORD>(VK_F1 + 5 + n - 17);
        case 23:
        case 24: return static_cast<WORD>(VK_F1 + 10 + n - 23);
        case 25:
        case 26: return static_cast<WORD>(VK_F1 + 12 + n - 25);
        case 28:
        case 29: return static_cast<WORD>(VK_F1 + 14 + n - 28);
        default: return 0;
    }
}

WORD vk_of_final(int f)
{
    switch (f) {
        case 'A': return VK_UP;
        case 'B': return VK_DOWN;
        case 'C': return VK_RIGHT;
        case 'D': return VK_LEFT;
        case 'H': return VK_HOME;
        case 'F': return VK_END;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': return static_cast<WORD>(VK_F1 + f - 'P');
        default: return 0;
    }
}

// Keypad keys in application mode (ESC O x).
WORD vk_of_keypad(int c)
{
    if (c >= 'p' && c <= 'y') return static_cast<WORD>(VK_NUMPAD0 + c - 'p');
    switch (c) {
        case 'j': return VK_MULTIPLY;
        case 'k': return VK_ADD;
        case 'l': return VK_SEPARATOR;
        case 'm': return VK_SUBTRACT;
        case 'n': return VK_DECIMAL;
        case 'o': return VK_DIVIDE;
        case 'M': return VK_RETURN;
        default: return vk_of_final(c);
    }
}

// Reads what one key sends and describes it as a key event. Returns false at end of input.
bool read_key(KEY_EVENT_RECORD *k)
{
    std::memset(k, 0, sizeof *k);
    k->bKeyDown = WINSYS_TRUE;
    k->wRepeatCount = 1;
    int b = next_byte(-1);
    if (b < 0) return false;
    if (b == 27) {
        int c = next_byte(script_on ? 0 : 50);
        if (c < 0) {
            k->wVirtualKeyCode = VK_ESCAPE;
            k->uChar.AsciiChar = 27;
            return true;
        }
        if (c == '[') {
            int params[4] = {0, 0, 0, 0};
            int np = 0;
            int f;
            for (;;) {
                f = next_byte(script_on ? 0 : 50);
                if (f >= '0' && f <= '9') {
                    if (np == 0) np = 1;
                    if (params[np - 1] < 1000) params[np - 1] = params[np - 1] * 10 + (f - '0');
                } else if (f == ';') {
                    if (np == 0) np = 1;
                    if (np < 4) ++np;
                } else {
                    break;
                }
            }
            if (f < 0) {
                k->wVirtualKeyCode = VK_ESCAPE;
                return true;
            }
            if (f == '~') {
                k->wVirtualKeyCode = vk_of_tilde(params[0]);
                apply_modifier(params[1], k);
            } else if (f == 'Z') {
                k->wVirtualKeyCode = VK_TAB;
                k->uChar.AsciiChar = 9;
                k->dwControlKeyState |= SHIFT_PRESSED;
            } else {
                k->wVirtualKeyCode = vk_of_final(f);
                apply_modifier(np >= 2 ? params[1] : 0, k);
            }
            return true;
        }
        if (c == 'O') {
            int f = next_byte(script_on ? 0 : 50);
            if (f < 0) {
                k->wVirtualKeyCode = VK_ESCAPE;
                return true;
            }
            k->wVirtualKeyCode = vk_of_keypad(f);
            if (k->wVirtualKeyCode == VK_RETURN) k->uChar.AsciiChar = 13;
            return true;
        }
        // ESC followed by a character: that key with Alt.
        key_of_char(c, k);
        k->dwControlKeyState |= LEFT_ALT_PRESSED;
        return true;
    }
    switch (b) {
        case 8:
        case 127:
            k->wVirtualKeyCode = VK_BACK;
            k->uChar.AsciiChar = 8;
            return true;
        case 9:
            k->wVirtualKeyCode = VK_TAB;
            k->uChar.AsciiChar = 9;
            return true;
        case 10:
        case 13:
            k->wVirtualKeyCode = VK_RETURN;
            k->uChar.AsciiChar = 13;
            return true;
        default: break;
    }
    if (b >= 1 && b <= 26) {
        k->wVirtualKeyCode = static_cast<WORD>('A' + b - 1);
        k->uChar.AsciiChar = static_cast<CHAR>(b);
        k->dwControlKeyState |= LEFT_CTRL_PRESSED;
        return true;
    }
    if (b < 32) { // other control bytes: no key of their own
        k->wVirtualKeyCode = 0;
        k->uChar.AsciiChar = static_cast<CHAR>(b);
        return true;
    }
    key_of_char(b, k);
    return true;
}

} // namespace

extern "C" {

DWORD GetLastError(void) { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

BOOL AllocConsole(void)
{
    if (console_present() || isatty(STDOUT_FILENO) == 1) return WINSYS_TRUE;
    last_error = ERROR_ACCESS_DENIED;
    return WINSYS_FALSE;
}

BOOL FreeConsole(void)
{
    restore_terminal();
    return WINSYS_TRUE;
}

HANDLE GetStdHandle(DWORD which)
{
    if (which == STD_INPUT_HANDLE) return kIn;
    if (which == STD_OUTPUT_HANDLE) return kOut;
    if (which == STD_ERROR_HANDLE) return kErr;
    last_error = ERROR_INVALID_PARAMETER;
    return INVALID_HANDLE_VALUE;
}

BOOL GetConsoleMode(HANDLE console, DWORD *mode)
{
    if (mode == nullptr) {
        last_error = ERROR_INVALID_PARAMETER;
        return WINSYS_FALSE;
    }
    if (input_handle(console) && console_present()) {
        *mode = input_mode;
        return WINSYS_TRUE;
    }
    if ((console == kOut && isatty(STDOUT_FILENO) == 1) ||
        (console == kErr && isatty(STDERR_FILENO) == 1)) {
        *mode = 0x3; // processed output, wrap at end of line
        return WINSYS_TRUE;
    }
    last_error = ERROR_INVALID_HANDLE;
    return WINSYS_FALSE;
}

BOOL SetConsoleMode(HANDLE console, DWORD mode)
{
    if (!input_handle(console)) {
        if ((console == kOut && isatty(STDOUT_FILENO) == 1) ||
            (console == kErr && isatty(STDERR_FILENO) == 1))
            return WINSYS_TRUE;
        last_error = ERROR_INVALID_HANDLE;
        return WINSYS_FALSE;
    }
    if (script_on) {
        input_mode = mode;
        return WINSYS_TRUE;
    }
    if (!stdin_is_tty()) {
        last_error = ERROR_INVALID_HANDLE;
        return WINSYS_FALSE;
    }
    // The terminal takes the mode when input is read (take_mode), not now: like a console's
    // input buffer, keys typed between two reads are then neither echoed nor held back for a
    // line by the terminal, whatever mode a program sets while it is busy between its reads.
    capture_original();
    if (!have_original) {
        last_error = ERROR_INVALID_HANDLE;
        return WINSYS_FALSE;
    }
    input_mode = mode;
    return WINSYS_TRUE;
}

BOOL ReadConsoleA(HANDLE console, void *buffer, DWORD count, DWORD *read, void *)
{
    if (read != nullptr) *read = 0;
    if (!input_handle(console) || buffer == nullptr || count == 0) {
        last_error = ERROR_INVALID_PARAMETER;
        return WINSYS_FALSE;
    }
    auto *out = static_cast<unsigned char *>(buffer);
    DWORD n = 0;
    bool line = (input_mode & ENABLE_LINE_INPUT) != 0;
    if (!script_on && stdin_is_tty()) take_mode(input_mode);
    if (!script_on && line && stdin_is_tty()) {
        // The terminal's own line editing gives one line.
        for (;;) {
            ssize_t r = ::read(STDIN_FILENO, out, count);
            if (r > 0) {
                n = static_cast<DWORD>(r);
                break;
            }
            if (r < 0 && errno == EINTR) continue;
            last_error = ERROR_HANDLE_EOF;
            return WINSYS_FALSE;
        }
    } else {
        int b = next_byte(-1);
        if (b < 0) {
            last_error = ERROR_HANDLE_EOF;
            return WINSYS_FALSE;
        }
        out[n++] = static_cast<unsigned char>(b);
        while (line && b != '\n' && b != '\r' && n < count) {
            b = next_byte(-1);
            if (b < 0) break;
            out[n++] = static_cast<unsigned char>(b);
        }
    }
    if (read != nullptr) *read = n;
    return WINSYS_TRUE;
}

BOOL ReadConsoleInputA(HANDLE console, INPUT_RECORD *records, DWORD count, DWORD *read)
{
    if (read != nullptr) *read = 0;
    if (!input_handle(console) || records == nullptr || count == 0) {
        last_error = ERROR_INVALID_PARAMETER;
        return WINSYS_FALSE;
    }
    if (!console_present()) {
        last_error = ERROR_HANDLE_EOF;
        return WINSYS_FALSE;
    }
    // Keys come one at a time only from a raw terminal: the read takes the mode without line
    // input and echo, and the terminal stays so until the next read.
    if (!script_on && stdin_is_tty())
        take_mode(input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
    INPUT_RECORD *r = &records[0];
    std::memset(r, 0, sizeof *r);
    r->EventType = KEY_EVENT;
    bool ok = read_key(&r->Event.KeyEvent);
    if (!ok) {
        last_error = ERROR_HANDLE_EOF;
        return WINSYS_FALSE;
    }
    if (read != nullptr) *read = 1;
    return WINSYS_TRUE;
}

DWORD GetCurrentDirectoryA(DWORD size, char *buffer)
{
    char local[4096];
    if (getcwd(local, sizeof local) == nullptr) {
        last_error = ERROR_PATH_NOT_FOUND;
        return 0;
    }
    size_t len = std::strlen(local);
    if (buffer == nullptr || len + 1 > size) {
        last_error = ERROR_INSUFFICIENT_BUFFER;
        return static_cast<DWORD>(len + 1);
    }
    std::memcpy(buffer, local, len + 1);
    return static_cast<DWORD>(len);
}

void ExitProcess(UINT status)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(static_cast<int>(status));
}

void WinsysConsoleScript(const char *bytes, size_t count)
{
    std::free(script);
    script = nullptr;
    script_len = script_pos = 0;
    script_on = false;
    input_mode = kDefaultMode;
    if (bytes == nullptr) return;
    script = static_cast<unsigned char *>(std::malloc(count > 0 ? count : 1));
    if (script == nullptr) return;
    std::memcpy(script, bytes, count);
    script_len = count;
    script_on = true;
}

int WinsysConsoleHasInput(void) { return console_present() ? 1 : 0; }

} // extern "C"
