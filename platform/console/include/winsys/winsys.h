/* Console, file-search and process services in the form the run frame calls them: handles,
 * console modes, raw key input and key events, directory search by wildcard pattern.
 * Served over a POSIX terminal (termios) and the file system (dirent).
 *
 * Console policy: when standard input is not a terminal the console has no input; every read
 * fails at once with ERROR_HANDLE_EOF and nothing ever waits for a key. A test may hand the
 * console a script of input bytes (WinsysConsoleScript); while a script is set, reads take its
 * bytes as if typed and fail with ERROR_HANDLE_EOF when it is used up. */
#ifndef WINSYS_WINSYS_H
#define WINSYS_WINSYS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *HANDLE;
typedef int BOOL;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef char CHAR;
typedef unsigned int UINT;

#define WINSYS_TRUE          1
#define WINSYS_FALSE         0
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

/* Standard handles. */
#define STD_INPUT_HANDLE  ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE  ((DWORD)-12)

/* Error codes given by GetLastError. */
#define ERROR_SUCCESS             0u
#define ERROR_FILE_NOT_FOUND      2u
#define ERROR_PATH_NOT_FOUND      3u
#define ERROR_ACCESS_DENIED       5u
#define ERROR_INVALID_HANDLE      6u
#define ERROR_NOT_ENOUGH_MEMORY   8u
#define ERROR_NO_MORE_FILES       18u
#define ERROR_HANDLE_EOF          38u
#define ERROR_INVALID_PARAMETER   87u
#define ERROR_INSUFFICIENT_BUFFER 122u

/* Console input modes. Mode 0 is raw: keys one at a time, no echo, no line editing, carriage
 * return read as 13. Ctrl-C keeps interrupting the program in every mode. */
#define ENABLE_PROCESSED_INPUT 0x0001u
#define ENABLE_LINE_INPUT      0x0002u
#define ENABLE_ECHO_INPUT      0x0004u

/* Key events. */
#define KEY_EVENT          0x0001
#define RIGHT_ALT_PRESSED  0x0001u
#define LEFT_ALT_PRESSED   0x0002u
#define RIGHT_CTRL_PRESSED 0x0004u
#define LEFT_CTRL_PRESSED  0x0008u
#define SHIFT_PRESSED      0x0010u
#define CAPSLOCK_ON        0x0080u

typedef struct KEY_EVENT_RECORD {
    BOOL bKeyDown;
    WORD wRepeatCount;
    WORD wVirtualKeyCode;
    WORD wVirtualScanCode;
    union {
        CHAR AsciiChar;
    } uChar;
    DWORD dwControlKeyState;
} KEY_EVENT_RECORD;

typedef struct INPUT_RECORD {
    WORD EventType;
    union {
        KEY_EVENT_RECORD KeyEvent;
    } Event;
} INPUT_RECORD;

/* Virtual key codes of a US keyboard that the terminal can deliver. Letters and digits are
 * their upper-case ASCII codes. */
#define VK_BACK       0x08
#define VK_TAB        0x09
#define VK_RETURN     0x0D
#define VK_SHIFT      0x10
#define VK_CONTROL    0x11
#define VK_ESCAPE     0x1B
#define VK_SPACE      0x20
#define VK_PRIOR      0x21
#define VK_NEXT       0x22
#define VK_END        0x23
#define VK_HOME       0x24
#define VK_LEFT       0x25
#define VK_UP         0x26
#define VK_RIGHT      0x27
#define VK_DOWN       0x28
#define VK_INSERT     0x2D
#define VK_DELETE     0x2E
#define VK_NUMPAD0    0x60
#define VK_MULTIPLY   0x6A
#define VK_ADD        0x6B
#define VK_SEPARATOR  0x6C
#define VK_SUBTRACT   0x6D
#define VK_DECIMAL    0x6E
#define VK_DIVIDE     0x6F
#define VK_F1         0x70
#define VK_OEM_1      0xBA /* ; : */
#define VK_OEM_PLUS   0xBB /* = + */
#define VK_OEM_COMMA  0xBC /* , < */
#define VK_OEM_MINUS  0xBD /* - _ */
#define VK_OEM_PERIOD 0xBE /* . > */
#define VK_OEM_2      0xBF /* / ? */
#define VK_OEM_3      0xC0 /* ` ~ */
#define VK_OEM_4      0xDB /* [ { */
#define VK_OEM_5      0xDC /* \ | */
#define VK_OEM_6      0xDD /* ] } */
#define VK_OEM_7      0xDE /* ' " */

/* File search. */
#define MAX_PATH                 260
#define FILE_ATTRIBUTE_READONLY  0x01u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL    0x80u

typedef struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME;

typedef struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA;

/* Errors. */
DWORD GetLastError(void);
void SetLastError(DWORD code);

/* Console. AllocConsole succeeds when the process has a terminal to talk to (or a script). */
BOOL AllocConsole(void);
BOOL FreeConsole(void);
HANDLE GetStdHandle(DWORD which);
BOOL GetConsoleMode(HANDLE console, DWORD *mode);
BOOL SetConsoleMode(HANDLE console, DWORD mode);
/* Reads up to count bytes: in line mode a line, otherwise what one key gives (at least 1). */
BOOL ReadConsoleA(HANDLE console, void *buffer, DWORD count, DWORD *read, void *reserved);
/* Reads up to count key events; each key typed on the terminal gives one key-down event with
 * its virtual key code, its character and the Shift and Ctrl state. */
BOOL ReadConsoleInputA(HANDLE console, INPUT_RECORD *records, DWORD count, DWORD *read);

/* File search over the directory of the pattern; the last path part may hold '*' and '?'.
 * Names match without regard to case, as on the platform the patterns come from; "." and ".."
 * are never given; matches come in name order. '/' and '\' both separate directories. */
HANDLE FindFirstFileA(const char *pattern, WIN32_FIND_DATAA *found);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA *found);
BOOL FindClose(HANDLE search);

/* Current directory as text without a final separator; the length written, or the size
 * needed (with the terminator) when the buffer is too small, or 0 on failure. */
DWORD GetCurrentDirectoryA(DWORD size, char *buffer);

/* Ends the process with the status (standard output and error are flushed). */
void ExitProcess(UINT status);

/* Test hook: from now on the console reads these bytes as if typed (a copy is kept); NULL
 * ends the script and gives the real terminal back. */
void WinsysConsoleScript(const char *bytes, size_t count);
/* 1 when standard input is a terminal or a script is set, else 0. */
int WinsysConsoleHasInput(void);

/* Case-insensitive wildcard match of one name against one pattern part ('*' and '?'). */
int WinsysWildcardMatch(const char *pattern, const char *name);

#ifdef __cplusplus
}
#endif

#endif
