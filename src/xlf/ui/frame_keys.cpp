// The key layer: console input turned into named key codes by the key-sequence table of the
// terminal type, and the terminal type itself from TERM.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frame_console.h"
#include "winsys/winsys.h"
#include "xlfui_runstate.h"

namespace {

// One table entry: the bytes that must arrive in this order and the code they stand for. No entry
// may be the beginning of a longer one, because the matcher returns the shortest full match and
// the longer entry could then not be reached.
struct KeySeq {
    std::vector<unsigned char> bytes;
    int code;
};
using KeyTable = std::vector<KeySeq>;

// Picks the table in ui8370: 1 takes the VT table, 5 the event table, and any other value the
// plain one.
int terminal_type = 6;
// Stays true once a read has failed, so that ui8370 does not go back to a dead console. Only
// ui_key_reset clears it.
bool input_ended = false;

// Bytes read but not yet used by the sequence matcher.
std::vector<unsigned char> buffered;
// The byte that waits behind the Ctrl byte 17 of the event console.
int queued = -1;

// Indexed by -key - 1, so -1 is "<HlpM>" and -29 is "<Inter>". The order is bound to the numeric
// key codes; a name put in between would rename the keys behind it.
const char *const kNames[] = {"<HlpM>", "<HlpF>", "<NxtF>",  "<PrvF>",  "<MCmp>",   "<FCmp>",
                              "<Rej>",  "<Term>", "<AltA>",  "<Ins>",   "<Ref>",    "<SFunc>",
                              "<DelC>", "<Clr>",  "<Res>",   "<CLeft>", "<CRight>", "<CUp>",
                              "<CDwn>", "<EOL>",  "<SOL>",   "<EOF>",   "<SOF>",    "<NxtS>",
                              "<PrvS>", "<SFld>", "<STerm>", "<Init>",  "<Inter>"};
// Field key codes count downwards, so the index is UI_K_FLD01 - key.
const char *const kFieldNames[] = {"<FLD01>", "<FLD02>", "<FLD03>", "<FLD04>", "<FLD05>",
                                   "<FLD06>", "<FLD07>", "<FLD08>", "<FLD09>", "<FLD10>",
                                   "<FLD11>", "<FLD12>", "<FLD13>", "<FLD14>"};

// Only a prefix in the tables, with no entry of its own, so the matcher waits for the byte after
// it.
const int kCtrlG = 7;

void add(KeyTable &t, std::initializer_list<int> bytes, int code)
{
    // Values are cut to unsigned char, the type of the buffered bytes, so an entry such as 'A' +
    // 128 = 193 compares equal to the byte read.
    KeySeq s;
    for (int b : bytes) s.bytes.push_back(static_cast<unsigned char>(b));
    s.code = code;
    t.push_back(s);
}

// Plain console: characters one at a time; a byte that starts no sequence is itself.
const KeyTable &plain_table()
{
    // Built on the first call and unchanged afterwards; the matcher keeps pointers to its entries
    // while it narrows them.
    static KeyTable t = [] {
        KeyTable k;
        add(k, {1}, UI_K_ALTA);
        add(k, {5}, UI_K_MCMP);
        // Ctrl-G and a digit give a field key: for i = 3 the bytes 7, '3' give UI_K_FLD01 - 2, the
        // third field.
        for (int i = 1; i <= 9; ++i) add(k, {kCtrlG, '0' + i}, UI_K_FLD01 - (i - 1));
        // Bytes are compared exactly, so both cases of a letter need an entry. Ctrl-G with A or a
        // gives -110, with E or e -114.
        for (int i = 0; i < 5; ++i) {
            add(k, {kCtrlG, 'A' + i}, -110 - i);
            add(k, {kCtrlG, 'a' + i}, -110 - i);
        }
        for (int c : {'F', 'f'}) add(k, {kCtrlG, c}, UI_K_HLPF);
        for (int c : {'H', 'h', 'M', 'm'}) add(k, {kCtrlG, c}, UI_K_HLPM);
        for (int c : {'N', 'n'}) add(k, {kCtrlG, c}, UI_K_NXTS);
        for (int c : {'P', 'p'}) add(k, {kCtrlG, c}, UI_K_PRVS);
        add(k, {8}, UI_K_DELC);
        add(k, {127}, UI_K_DELC);
        add(k, {13}, UI_K_FCMP);
        add(k, {18}, UI_K_REJ);
        add(k, {20}, UI_K_TERM);
        add(k, {23}, UI_K_REF);
        return k;
    }();
    return t;
}

// VT terminals: control characters, Ctrl-G prefixes, escape sequences of the cursor, editing,
// function and keypad keys, and every printable character.
const KeyTable &vt_table()
{
    static KeyTable t = [] {
        KeyTable k;
        add(k, {1}, UI_K_ALTA);
        add(k, {4}, UI_K_CLR);
        add(k, {5}, UI_K_MCMP);
        add(k, {8}, UI_K_DELC);
        add(k, {9}, UI_K_NXTF);
        add(k, {13}, UI_K_FCMP);
        add(k, {18}, UI_K_REJ);
        add(k, {20}, UI_K_TERM);
        add(k, {23}, UI_K_REF);
        for (int c : {'F', 'f'}) add(k, {kCtrlG, c}, UI_K_HLPF);
        for (int c : {'H', 'h', 'M', 'm'}) add(k, {kCtrlG, c}, UI_K_HLPM);
        for (int c : {'N', 'n'}) add(k, {kCtrlG, c}, UI_K_NXTS);
        for (int c : {'P', 'p'}) add(k, {kCtrlG, c}, UI_K_PRVS);
        // Tab alone moves to the next field, and Ctrl-G in front of it turns the direction round.
        add(k, {kCtrlG, 9}, UI_K_PRVF);
        // The prefix is followed by the whole escape sequence of an arrow key, four bytes in all.
        // With it an arrow goes to the start or end instead of one step.
        add(k, {kCtrlG, 27, '[', 'A'}, UI_K_SOF);
        add(k, {kCtrlG, 27, '[', 'B'}, UI_K_EOF);
        add(k, {kCtrlG, 27, '[', 'C'}, UI_K_EOL);
        add(k, {kCtrlG, 27, '[', 'D'}, UI_K_SOL);
        add(k, {kCtrlG, 27, 'O', 'S'}, UI_K_SFUNC);
        add(k, {27, 'O', 'P'}, UI_K_MCMP);
        add(k, {27, 'O', 'Q'}, UI_K_REJ);
        add(k, {27, 'O', 'R'}, UI_K_TERM);
        add(k, {27, 'O', 'S'}, UI_K_ALTA);
        // The numeric keypad in application mode: ESC O q is keypad 1 and gives UI_K_FLD01, ESC O
        // y is keypad 9 and gives UI_K_FLD01 - 8. Keypad 0 follows below as ESC O p.
        for (int i = 0; i < 9; ++i) add(k, {27, 'O', 'q' + i}, UI_K_FLD01 - i);
        add(k, {27, 'O', 'p'}, -110);
        add(k, {27, 'O', 'n'}, -111);
        add(k, {27, 'O', 'M'}, -112);
        add(k, {27, 'O', 'l'}, -113);
        add(k, {27, 'O', 'm'}, -114);
        add(k, {27, '[', '2', '~'}, UI_K_INS);
        add(k, {27, '[', '3', '~'}, UI_K_DELC);
        add(k, {27, '[', '4', '~'}, UI_K_FCMP);
        add(k, {27, '[', '5', '~'}, UI_K_PRVS);
        add(k, {27, '[', '6', '~'}, UI_K_NXTS);
        // Shares ESC [ 2 with the insert key; the fourth byte, '8' or '~', decides between them.
        add(k, {27, '[', '2', '8', '~'}, UI_K_HLPM);
        add(k, {27, '[', '2', '9', '~'}, UI_K_MCMP);
        add(k, {27, '[', 'A'}, UI_K_CUP);
        add(k, {27, '[', 'B'}, UI_K_CDWN);
        add(k, {27, '[', 'C'}, UI_K_CRIGHT);
        add(k, {27, '[', 'D'}, UI_K_CLEFT);
        // Printable characters need entries here because uiv001 passes byte_is_key as false, and a
        // byte without an entry would come back as UI_K_NONE.
        for (int c = 32; c <= 126; ++c) add(k, {c}, c);
        add(k, {127}, UI_K_DELC);
        return k;
    }();
    return t;
}

// Windows console: one byte per key-down event (see event_byte).
const KeyTable &event_table()
{
    static KeyTable t = [] {
        KeyTable k;
        // Must equal the byte that event_byte returns ahead of a key pressed with Ctrl.
        const int ctrl = 17;
        add(k, {8}, UI_K_DELC);
        add(k, {9}, UI_K_NXTF);
        add(k, {13}, UI_K_FCMP);
        add(k, {VK_PRIOR}, UI_K_PRVS);
        add(k, {VK_NEXT}, UI_K_NXTS);
        add(k, {VK_END}, UI_K_FCMP);
        add(k, {VK_LEFT}, UI_K_CLEFT);
        add(k, {VK_UP}, UI_K_CUP);
        add(k, {VK_RIGHT}, UI_K_CRIGHT);
        add(k, {VK_DOWN}, UI_K_CDWN);
        add(k, {VK_INSERT}, UI_K_INS);
        add(k, {VK_DELETE}, UI_K_DELC);
        add(k, {VK_NUMPAD0}, -110);
        for (int i = 1; i <= 9; ++i) add(k, {VK_NUMPAD0 + i}, UI_K_FLD01 - (i - 1));
        add(k, {VK_SUBTRACT}, -114);
        add(k, {' '}, ' ');
        for (int c = '0'; c <= '9'; ++c) add(k, {c}, c);
        // The virtual code of a letter is its capital ASCII code. event_byte adds 128 when the
        // small letter is meant, so 193 becomes 'a'.
        for (int c = 'A'; c <= 'Z'; ++c) {
            add(k, {c}, c);
            add(k, {c + 128}, c - 'A' + 'a');
        }
        // The position is the digit itself: Shift with 2 arrives as 148 and gives '@'.
        const char *shifted_digits = ")!@#$%^&*(";
        for (int i = 0; i < 10; ++i) add(k, {146 + i}, shifted_digits[i]);
        // The three lists go by the same index, and the copy of this one in event_byte must keep
        // the same order. For i = 2 the plain comma key gives ',' and byte 158 gives '<'.
        const int punct_vk[] = {VK_OEM_1,      VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS,
                                VK_OEM_PERIOD, VK_OEM_2,    VK_OEM_3,     VK_OEM_4,
                                VK_OEM_5,      VK_OEM_6,    VK_OEM_7};
        const char *plain = ";=,-./`[\\]'";
        const char *shifted = ":+<_>?~{|}\"";
        for (int i = 0; i < 11; ++i) {
            add(k, {punct_vk[i]}, plain[i]);
            add(k, {156 + i}, shifted[i]);
        }
        // A letter typed with Ctrl but without Shift or Caps Lock arrives as the small letter, so
        // Ctrl-A is the pair 17, 193.
        auto low = [](int c) { return c + 128; };
        add(k, {ctrl, low('A')}, UI_K_ALTA);
        add(k, {ctrl, low('D')}, UI_K_CLR);
        add(k, {ctrl, low('E')}, UI_K_MCMP);
        add(k, {ctrl, low('R')}, UI_K_REJ);
        add(k, {ctrl, low('T')}, UI_K_TERM);
        add(k, {ctrl, low('W')}, UI_K_REF);
        // Ctrl-G as a prefix takes two bytes here, 17 and 199. The key after it must come with
        // Ctrl released, as otherwise another 17 takes the third place and no entry fits.
        const int g = low('G');
        add(k, {ctrl, g, 9}, UI_K_PRVF);
        add(k, {ctrl, g, VK_LEFT}, UI_K_SOL);
        add(k, {ctrl, g, VK_UP}, UI_K_SOF);
        add(k, {ctrl, g, VK_RIGHT}, UI_K_EOL);
        add(k, {ctrl, g, VK_DOWN}, UI_K_EOF);
        for (int c : {'F'}) {
            add(k, {ctrl, g, c}, UI_K_HLPF);
            add(k, {ctrl, g, low(c)}, UI_K_HLPF);
        }
        for (int c : {'H', 'M'}) {
            add(k, {ctrl, g, c}, UI_K_HLPM);
            add(k, {ctrl, g, low(c)}, UI_K_HLPM);
        }
        add(k, {ctrl, g, 'N'}, UI_K_NXTS);
        add(k, {ctrl, g, low('N')}, UI_K_NXTS);
        add(k, {ctrl, g, 'P'}, UI_K_PRVS);
        add(k, {ctrl, g, low('P')}, UI_K_PRVS);
        // Function key codes are consecutive, so this is F4, the counterpart of ESC O S behind
        // Ctrl-G in the VT table.
        add(k, {ctrl, g, VK_F1 + 3}, UI_K_SFUNC);
        return k;
    }();
    return t;
}

// Has to differ from every key code in the tables, since it comes back through the same return
// value. ui8370 turns it into <Rej>.
const int kEndOfInput = -1000;

// Narrows the table byte by byte over the buffered bytes, reading more as needed. A full match
// is the key; when no entry is left the first byte leaves the buffer and is either returned as
// itself or as "no key".
int match_sequence(const KeyTable &table, int (*next_byte)(void), bool byte_is_key)
{
    std::vector<const KeySeq *> candidates;
    for (const KeySeq &s : table) candidates.push_back(&s);
    // Bytes left over from an earlier dead end are used up first; next_byte is called only when
    // the position passes the end of the buffer.
    for (size_t pos = 0;; ++pos) {
        if (pos >= buffered.size()) {
            int b = next_byte();
            // With an empty buffer the end is reported at once. Inside a sequence the bytes are
            // first handed out: after ESC, '[' and the end, the VT table gives "no key", then '[',
            // and only the third call reports the end.
            if (b < 0) {
                if (buffered.empty()) return kEndOfInput;
                break; // input ended inside a sequence: treat as a dead end
            }
            buffered.push_back(static_cast<unsigned char>(b));
        }
        std::vector<const KeySeq *> left;
        for (const KeySeq *s : candidates)
            if (s->bytes.size() > pos && s->bytes[pos] == buffered[pos]) left.push_back(s);
        // The first entry that is complete at this position wins, even if longer candidates
        // remain. Only its own bytes leave the buffer.
        for (const KeySeq *s : left) {
            if (s->bytes.size() == pos + 1) {
                buffered.erase(buffered.begin(), buffered.begin() + static_cast<long>(pos + 1));
                return s->code;
            }
        }
        if (left.empty()) break;
        candidates.swap(left);
    }
    // The buffer holds at least one byte at each break above. Only the first one goes, and the
    // rest is tried afresh by the next call: in the plain table 7, 'z' gives 7 and then 'z'.
    int first = buffered.front();
    buffered.erase(buffered.begin());
    return byte_is_key ? first : UI_K_NONE;
}

int raw_byte(void) { return ui9520(); }

// One byte from the next key-down event of the event console (Ctrl puts byte 17 in front once).
int event_byte(void)
{
    // The key behind a Ctrl byte goes out before a new event is read, otherwise the pair would be
    // torn apart.
    if (queued >= 0) {
        int b = queued;
        queued = -1;
        return b;
    }
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    for (;;) {
        // The console mode is cleared just for this read and put back before the result is looked
        // at, so each way out of the loop leaves the mode as it was found.
        DWORD mode = 0;
        BOOL had_mode = GetConsoleMode(in, &mode);
        if (had_mode) SetConsoleMode(in, 0);
        INPUT_RECORD r;
        DWORD n = 0;
        BOOL ok = ReadConsoleInputA(in, &r, 1, &n);
        if (had_mode) SetConsoleMode(in, mode);
        if (!ok || n == 0) return -1;
        // Key releases, mouse and focus events are passed over; without the bKeyDown test each
        // press would count twice.
        if (r.EventType != KEY_EVENT || !r.Event.KeyEvent.bKeyDown) continue;
        const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
        int vk = k.wVirtualKeyCode;
        // Shift, Ctrl and Alt have the codes 16 to 18 and are dropped here, so pressing a modifier
        // alone yields no byte. Its state is read from the key that follows.
        if (!(vk == 7 || vk == 8 || vk == 9 || vk == 13 || (vk >= 32 && vk <= 228))) {
            continue;
        }
        bool shift = (k.dwControlKeyState & SHIFT_PRESSED) != 0;
        bool caps = (k.dwControlKeyState & CAPSLOCK_ON) != 0;
        bool ctrl = (k.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
        int b = vk;
        // Shift and Caps Lock cancel each other: with neither or both the small letter is meant
        // and 128 is added, with just one the code stays the capital.
        if (vk >= 'A' && vk <= 'Z') {
            if (shift == caps) b = vk + 128;
        } else if (vk >= '0' && vk <= '9') {
            if (shift) b = 146 + (vk - '0');
        } else if (shift) {
            static const int punct_vk[] = {VK_OEM_1,      VK_OEM_PLUS, VK_OEM_COMMA, VK_OEM_MINUS,
                                           VK_OEM_PERIOD, VK_OEM_2,    VK_OEM_3,     VK_OEM_4,
                                           VK_OEM_5,      VK_OEM_6,    VK_OEM_7};
            for (int i = 0; i < 11; ++i)
                if (vk == punct_vk[i]) b = 156 + i;
        }
        // The terminal reports Ctrl with each key it modifies, so every such key gets its one
        // byte 17 in front.
        if (ctrl) {
            // Two bytes have to come from one event: 17 goes out now and the key itself on the
            // next call.
            queued = b;
            return 17;
        }
        return b;
    }
}

} // namespace

extern "C" {

int ui_ask_terminal_type(void)
{
    struct Entry {
        const char *prefix;
        int type;
    };
    static const Entry table[] = {{"hpterm", 6}, {"hp", 6},    {"vt100", 1},  {"vt102", 1},
                                  {"vt220", 1},  {"vt300", 1}, {"vt320", 1},  {"vt400", 1},
                                  {"vt420", 1},  {"xterm", 1}, {"dtterm", 1}, {"ntconsole", 5},
                                  {"sun", 6}};
    // Names are compared by prefix, so "xterm-256color" counts as "xterm" and gives 1. The first
    // fitting entry wins; an unset or unknown TERM gives 6, which leads to the plain table.
    const char *term = std::getenv("TERM");
    if (term == nullptr) return 6;
    for (const Entry &e : table)
        if (std::strncmp(term, e.prefix, std::strlen(e.prefix)) == 0) return e.type;
    return 6;
}

// Replaces a type set earlier through XLF_set_terminal_type, so the setter has to be called after
// this one to last.
void ui0002(void) { terminal_type = ui_ask_terminal_type(); }
int XLF_ask_terminal_type(void) { return terminal_type; }
void XLF_set_terminal_type(int type) { terminal_type = type; }

// Gives a constant string that the caller must not free, or null for codes without a name,
// printable characters among them.
const char *ui_key_name(int key)
{
    if (key <= -1 && key >= -29) return kNames[-key - 1];
    if (key <= UI_K_FLD01 && key >= UI_K_FLD14) return kFieldNames[UI_K_FLD01 - key];
    return nullptr;
}

// Reports a key as a response: its name if it has one, else the character itself. Other codes,
// such as an unlisted control byte from the plain table, leave no trace.
void ui4700(int key)
{
    const char *name = ui_key_name(key);
    if (name != nullptr) {
        ui0400(UI_RESPONSE, name);
    } else if (key >= 32 && key <= 126) {
        char text[2] = {static_cast<char>(key), '\0'};
        ui0400(UI_RESPONSE, text);
    }
}

int ui9520(void)
{
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    // Mode 0 switches off line input and echo, so the read returns after one character instead of
    // waiting for Enter.
    DWORD mode = 0;
    BOOL had_mode = GetConsoleMode(in, &mode);
    if (had_mode) SetConsoleMode(in, 0);
    // Unsigned, so that bytes from 128 up stay positive and are not taken for the -1 that marks a
    // failed read.
    unsigned char c = 0;
    DWORD n = 0;
    BOOL ok = ReadConsoleA(in, &c, 1, &n, nullptr);
    if (had_mode) SetConsoleMode(in, mode);
    return (ok && n == 1) ? c : -1;
}

// Only this variant passes an unlisted byte on as itself; the two below drop it as UI_K_NONE.
int uis001(void) { return match_sequence(plain_table(), raw_byte, true); }
int uiv001(void) { return match_sequence(vt_table(), raw_byte, false); }
int uin001(void) { return match_sequence(event_table(), event_byte, false); }

// The next key. When the console has no input left (no terminal, or its input ended) the key is
// <Rej>, which leaves every menu, and the run is asked to exit: an on-line run without input
// ends instead of waiting.
int ui8370(void)
{
    // A prompt still in the buffer has to be visible before the read blocks.
    std::fflush(stdout);
    int key;
    if (input_ended) {
        key = kEndOfInput;
    } else if (terminal_type == 1) {
        key = uiv001();
    } else if (terminal_type == 5) {
        key = uin001();
    } else {
        key = uis001();
    }
    if (key == kEndOfInput) {
        input_ended = true;
        XLF_set_exit_system(1);
        return UI_K_REJ;
    }
    ui4700(key);
    return key;
}

// Drops half-read sequences and lets ui8370 read the console again. The terminal type is kept.
void ui_key_reset(void)
{
    buffered.clear();
    queued = -1;
    input_ended = false;
}

// Tells a <Rej> typed by the user from the one ui8370 makes up at the end of input; form loops
// need this to stop.
int ui_key_input_ended(void) { return input_ended ? 1 : 0; }

} // extern "C"
