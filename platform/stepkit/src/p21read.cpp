// Part 21 reader. The whole file is in memory, ended by NUL padding that every scanning loop
// stops on. Pass 1 scans the header, runs the FILE_SCHEMA reader hook for each schema name,
// then parses every data instance into arena values, references kept as ids. Pass 2 gives each
// id its instance and resolves the references. A damaged instance is reported with its line
// and id and left out; the scan goes on with the next one.
#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "internal.h"

namespace stepkit {
namespace {

// Bit flags, so one table lookup answers several questions at once: a keyword character is C_ALPHA
// | C_DIGIT. NUL belongs to none of the classes but C_STRSTOP, which is why loops that run while a
// class matches stop on the padding without comparing against end_.
enum : uint8_t {
    C_WS = 1, // blank, tab, CR, LF, FF, VT
    C_DIGIT = 2,
    C_ALPHA = 4,   // letters and '_'
    C_STRSTOP = 8, // characters that end the fast scan of a string: ' \ CR LF NUL
    C_HEX = 16,
};

// The table is filled at compile time. Bytes of 0x80 and above keep class 0, so they pass through
// the fast string scan but end a keyword or a number.
struct CharClass {
    uint8_t t[256] = {};
    constexpr CharClass()
    {
        for (int c : {' ', '\t', '\r', '\n', '\f', '\v'}) t[c] |= C_WS;
        for (int c = '0'; c <= '9'; ++c) t[c] |= C_DIGIT | C_HEX;
        for (int c = 'A'; c <= 'Z'; ++c) t[c] |= C_ALPHA;
        for (int c = 'a'; c <= 'z'; ++c) t[c] |= C_ALPHA;
        t['_'] |= C_ALPHA;
        for (int c = 'A'; c <= 'F'; ++c) t[c] |= C_HEX;
        for (int c = 'a'; c <= 'f'; ++c) t[c] |= C_HEX;
        for (int c : {int('\''), int('\\'), int('\r'), int('\n'), 0}) t[c] |= C_STRSTOP;
    }
};
constexpr CharClass kCls;
// The cast to unsigned char matters: where char is signed, a byte above 0x7F would otherwise give
// a negative index into the table.
inline uint8_t cls(char c) { return kCls.t[(unsigned char)c]; }

constexpr int kMaxDepth = 64;     // list nesting
constexpr size_t kMaxShown = 100; // messages printed per read when nobody takes them

// One partial record of a complex instance. The name points into the file text and has no NUL
// after it; base and count mark its parameters in stack_. base is an index, not a pointer, because
// stack_ may move while later partials are parsed.
struct Partial {
    const char *name;
    uint32_t len, base, count;
};

// A Reader serves one read: run() consumes the buffer and clears the scan pointers at the end. The
// parsing methods share p_ and line_; a method that steps over a newline must count it, or the
// line numbers of later messages drift.
class Reader {
public:
    Reader(const char *buf, size_t size, const char *file, ReadReport *rep)
        : beg_(buf), p_(buf), end_(buf + size), file_(file), rep_(rep)
    {}

    // Takes over the buffer passed as owned and frees it on success and on failure. Null is fine
    // when the caller keeps the text.
    Design *run(char *owned);

private:
    const char *beg_;
    const char *p_;
    const char *end_;
    uint32_t line_ = 1;
    const char *file_;
    ReadReport *rep_;
    Design *design_ = nullptr;
    DesignImpl *d_ = nullptr;
    const Schema *sch_ = nullptr;
    // Scratch stack for values whose number is not known until the closing ')'. Each user notes
    // the size on entry, copies its own part to the arena as one block and shrinks the stack back,
    // so nested lists can share it.
    std::vector<Value> stack_;
    std::vector<Partial> partials_;
    std::string sbuf_;
    // Id put into messages; 0 while no instance is being parsed, as in the header or between
    // instances.
    uint32_t cur_id_ = 0;
    // Accepted instances in file order. finish() sets an entry to null when its id was used
    // before, so positions still match lines_.
    std::vector<Instance *> order_;
    // The line on which order_[k] starts, for messages that arise only in finish(), when the text
    // is gone.
    std::vector<uint32_t> lines_;
    // Counted during parsing so that finish() can reserve every extent at its size at once.
    // Left-out duplicates are counted too, so a reservation can be slightly too large.
    std::vector<uint32_t> type_counts_; // instances read per instance-type index
    size_t shown_ = 0, hidden_ = 0, errors_ = 0, warnings_ = 0;
    // Lower-case names already reported. unknown_order_ keeps the same names in the order they
    // were first met, for the report.
    std::unordered_set<std::string> unknown_;
    std::vector<std::string> unknown_order_;
    // The dictionary indexes of the partials in file order, with the type found for them. The same
    // partials written in another order make a separate entry.
    struct ComplexKey {
        std::vector<uint32_t> idx;
        const TypeInfo *t;
    };
    // Keyed by a hash of the index sequence. Two sequences may share a hash, so each bucket entry
    // is compared in full before its type is used.
    std::unordered_map<uint64_t, std::vector<ComplexKey>> complex_cache_;
    std::unordered_map<std::string, const TypeInfo *> generic_cache_;

    // --- messages
    void say(int code, Severity sev, uint32_t line, uint32_t id, const char *fmt, ...)
        __attribute__((format(printf, 6, 7)))
    {
        // Counted before the cap is looked at, so the totals in the report include messages that
        // are not printed.
        if (sev == Severity::Error) ++errors_;
        if (sev == Severity::Warning) ++warnings_;
        // A message handler counts every message; only the printing to standard error is capped.
        if (shown_ >= kMaxShown && !message_handler_set()) {
            ++hidden_;
            return;
        }
        ++shown_;
        // Text longer than 399 characters is cut off by vsnprintf, which still ends it with a NUL.
        char text[400];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
        // The finished text goes through "%s", because it may quote the file and a percent sign in
        // it must not be read as a format.
        emit(code, sev, file_, line, id, "%s", text);
    }
    // Reports a syntax error with up to 16 characters of the text at p_, so p_ should stand at the
    // offending place when this is called. The result is false in every case, which lets parsers
    // write "return fail(...)".
    bool fail(int code, const char *what)
    {
        char near[24] = "end of file";
        if (p_ < end_) {
            size_t k = 0;
            // Stops at the end of the line and shows unprintable bytes as '?', so that a message
            // stays on one line even for binary input.
            for (const char *q = p_; q < end_ && k < 16 && *q != '\n' && *q != '\r'; ++q)
                near[k++] = (unsigned char)*q >= 32 && (unsigned char)*q < 127 ? *q : '?';
            near[k] = 0;
        }
        say(code, Severity::Error, line_, cur_id_, "%s near \"%s\"; instance left out", what, near);
        return false;
    }

    // --- scanning
    bool at_end() const { return p_ >= end_; }

    // Skips blanks and comments; false on an unterminated comment.
    bool ws()
    {
        // Reaching the end of the text is not a failure here: the NUL has no blank class, so the
        // loop returns true. Callers that must tell the end from other text ask at_end().
        for (;;) {
            char c = *p_;
            if (cls(c) & C_WS) {
                if (c == '\n') ++line_;
                ++p_;
                continue;
            }
            if (c == '/' && p_[1] == '*') {
                // The opening line is kept because an unterminated comment runs to the end of the
                // file, and the line reached there would not help to find it.
                uint32_t at = line_;
                p_ += 2;
                while (p_ < end_ && !(p_[0] == '*' && p_[1] == '/')) {
                    if (*p_ == '\n') ++line_;
                    ++p_;
                }
                if (p_ >= end_) {
                    say(kMsgUnterminated, Severity::Error, at, cur_id_, "unterminated comment");
                    p_ = end_;
                    return false;
                }
                p_ += 2;
                continue;
            }
            return true;
        }
    }

    // Reads a keyword ([!]letter {letter|digit}); len 0 when none.
    const char *keyword(uint32_t &len)
    {
        // The result points into the file text and is not NUL-terminated; use it together with
        // len. A leading '!' counts in len. When no letter follows it, p_ goes back to where it
        // was.
        const char *s = p_;
        if (*p_ == '!') ++p_;
        if (!(cls(*p_) & C_ALPHA)) {
            p_ = s;
            len = 0;
            return s;
        }
        while (cls(*p_) & (C_ALPHA | C_DIGIT)) ++p_;
        len = uint32_t(p_ - s);
        return s;
    }

    // True when the text at p_ is `kw` (case as written in files: upper) followed by a
    // non-keyword character; consumes it.
    bool word(const char *kw)
    {
        size_t n = std::strlen(kw);
        if ((size_t)(end_ - p_) < n || std::strncmp(p_, kw, n) != 0) return false;
        // The following character decides whether the word is complete: "DATA;" and "DATA(" match
        // DATA, while "DATA_X" and "DATA-1" do not, and p_ then stays in place.
        char c = p_[n];
        if ((cls(c) & (C_ALPHA | C_DIGIT)) || c == '-') return false;
        p_ += n;
        return true;
    }

    bool expect(char c, const char *what)
    {
        // Blanks and comments before the character are skipped. On a mismatch p_ stays on the
        // unexpected character, so the message quotes it and resync() starts from there.
        if (!ws()) return false;
        if (*p_ != c) return fail(kMsgSyntax, what);
        ++p_;
        return true;
    }

    // Skips to just after the next ';' outside strings and comments, or to the start of the next
    // line that begins an instance ("#digits"), whichever comes first.
    // stay: a failed instance (which always consumed its own '#') may stop at once at an
    // instance that starts a line (it lacked its ';').
    void resync(bool stay = false)
    {
        // Handles a missing ';'. In "#1=A(1)" followed on the next line by "#2=B();", the parse of
        // #1 fails with p_ already on "#2". Skipping on to the next ';' would lose #2 as well, so
        // the scan stays when only blanks precede the '#' on its line.
        if (stay && *p_ == '#' && (cls(p_[1]) & C_DIGIT)) {
            const char *q = p_;
            while (q > beg_ && (q[-1] == ' ' || q[-1] == '\t' || q[-1] == '\r')) --q;
            if (q > beg_ && q[-1] == '\n') return;
        }
        while (p_ < end_) {
            char c = *p_;
            if (c == ';') {
                ++p_;
                return;
            }
            if (c == '\n') {
                ++line_;
                ++p_;
                const char *q = p_;
                while (*q == ' ' || *q == '\t' || *q == '\r') ++q;
                // The start of an instance on a new line ends the skip even though no ';' was
                // seen, so one lost ';' costs one instance and not two.
                if (*q == '#' && (cls(q[1]) & C_DIGIT)) {
                    p_ = q;
                    return;
                }
                continue;
            }
            if (c == '\'') { // a string, taken to end at the end of its line at the latest
                ++p_;
                // The limit of one line keeps a stray quote in damaged text from swallowing the
                // rest of the file. The newline itself is left for the outer loop, which counts it
                // and looks for an instance after it.
                while (p_ < end_ && *p_ != '\n') {
                    if (*p_ == '\'') {
                        if (p_[1] == '\'') {
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        break;
                    }
                    ++p_;
                }
                continue;
            }
            if (c == '/' && p_[1] == '*') {
                p_ += 2;
                while (p_ < end_ && !(p_[0] == '*' && p_[1] == '/')) {
                    if (*p_ == '\n') ++line_;
                    ++p_;
                }
                p_ = p_ < end_ ? p_ + 2 : end_;
                continue;
            }
            ++p_;
        }
    }

    // --- values
    bool value(Value &v, int depth);

    bool string(Value &v)
    {
        // p_ stands on the opening quote. s is the first character of the body and q runs ahead;
        // p_ moves only when the end of the string is known.
        const char *s = ++p_;
        const char *q = s;
        uint32_t at = line_;
        bool slow = false;
        for (;;) {
            while (!(cls(*q) & C_STRSTOP)) ++q;
            char c = *q;
            if (c == '\'') {
                // A doubled quote stands for one quote and does not end the string. 'It''s'
                // therefore goes on after the second quote and is marked slow, so that the decoder
                // turns it into It's.
                if (q[1] == '\'') {
                    slow = true;
                    q += 2;
                    continue;
                }
                break;
            }
            // A NUL also stops the fast scan when it lies inside the text. Only one at or past
            // end_ means that the string has no end; others fall through and are kept in the body.
            if (q >= end_) {
                p_ = s - 1;
                // The scan above has counted lines up to the end of the file. The count goes back
                // to the opening quote because the search below walks the same text again and
                // counts anew.
                line_ = at;
                say(kMsgUnterminated, Severity::Error, at, cur_id_,
                    "unterminated string; instance left out");
                // Go on at the next line that starts an instance.
                p_ = s;
                while (p_ < end_) {
                    if (*p_ == '\n') {
                        ++line_;
                        const char *r = p_ + 1;
                        while (*r == ' ' || *r == '\t' || *r == '\r') ++r;
                        if (*r == '#' && (cls(r[1]) & C_DIGIT)) {
                            p_ = r;
                            break;
                        }
                    }
                    ++p_;
                }
                // p_ already stands at the next instance or at the end. A resync() in run() could
                // skip that instance, so it is told to leave p_ alone.
                skip_resync_ = true;
                return false;
            }
            // Strings may run over several lines. The newline is counted here, and the body takes
            // the slow path through the decoder.
            if (c == '\n') ++line_;
            slow = true;
            ++q;
        }
        size_t len = size_t(q - s);
        p_ = q + 1;
        v.kind = Kind::String;
        // With no quote, backslash, line break or NUL in the body there is nothing to decode, and
        // the bytes are copied directly. The arena copy is needed because the file buffer is freed
        // before the design is returned.
        if (!slow) {
            v.s = d_->arena.copy_string(s, len);
            v.n = (uint32_t)len;
            return true;
        }
        if (!p21_decode_string(s, len, sbuf_))
            say(kMsgSyntax, Severity::Warning, at, cur_id_,
                "bad escape in a string, kept as written");
        v.s = d_->arena.copy_string(sbuf_.data(), sbuf_.size());
        v.n = (uint32_t)sbuf_.size();
        return true;
    }

    static constexpr uint64_t kPow10u[20] = {1ull,
                                             10ull,
                                             100ull,
                                             1000ull,
                                             10000ull,
                                             100000ull,
                                             1000000ull,
                                             10000000ull,
                                             100000000ull,
                                             1000000000ull,
                                             10000000000ull,
                                             100000000000ull,
                                             1000000000000ull,
                                             10000000000000ull,
                                             100000000000000ull,
                                             1000000000000000ull,
                                             10000000000000000ull,
                                             100000000000000000ull,
                                             1000000000000000000ull,
                                             10000000000000000000ull};

    // True when the 8 bytes at p are all digits; their value in `out`.
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "digit groups read little-endian");
    // Tests and converts eight characters in one 64-bit word. Adding 0x46 sets the top bit of a
    // byte above '9', and subtracting 0x30 sets it for a byte below '0'; any top bit set means
    // that not all eight are digits. The NUL padding fails the test, which ends the caller's loop.
    static bool eight_digits(const char *p, uint64_t &out)
    {
        uint64_t v;
        std::memcpy(&v, p, 8);
        if ((((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull) !=
            0)
            return false;
        v -= 0x3030303030303030ull; // bytes 0..9, first digit lowest (little-endian)
        // For "12345678" the bytes 1, 2, ... 8 become the pairs 12, 34, 56 and 78 in bytes 0, 2, 4
        // and 6. The odd bytes hold leftovers, which the masks below remove.
        v = (v * 10) + (v >> 8);    // pairs of digits
        // Both products gather their sum in the upper 32 bits: 12 * 1000000 + 56 * 100 from the
        // first and 34 * 10000 + 78 from the second, together 12345678. The shift by 32 brings it
        // down.
        v = (((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
        out = v;
        return true;
    }

    // Scans the number once while gathering a mantissa and a decimal exponent. Short integers and
    // most reals are finished from these; the rest go to std::from_chars over the same characters.
    // "12.50" gives mantissa 125 and exponent -1, so the result is 125 / 10.
    bool number(Value &v)
    {
        const char *s = p_;
        const char *q = p_;
        bool neg = false;
        if (*q == '+' || *q == '-') neg = *q++ == '-';
        if (!(cls(*q) & C_DIGIT)) return fail(kMsgSyntax, "bad number");
        uint64_t acc = 0;
        int nd = 0;
        while (cls(*q) & C_DIGIT) {
            // Nineteen digits fit in 64 bits without overflow (the largest is 10^19 - 1, below
            // 2^64). Further digits are only counted, and the count then sends the number to
            // from_chars.
            if (nd < 19) acc = acc * 10 + uint64_t(*q - '0');
            ++nd;
            ++q;
        }
        // For a real, the significant digits (leading zeros dropped) and the decimal exponent
        // are gathered on the way, so that most reals need no second parse (below).
        bool real = false, exact = nd <= 19;
        uint64_t mant = acc;
        // sig counts the digits held in mant from the first nonzero one, and must not pass 19, or
        // mant could overflow. e10 is the power of ten by which mant must still be multiplied.
        int sig = 0, e10 = 0;
        if (exact)
            for (const char *x = *s == '+' || *s == '-' ? s + 1 : s; x < q; ++x)
                if (sig || *x != '0') ++sig;
        if (*q == '.') {
            real = true;
            ++q;
            // Zeros wait until a later digit needs them: trailing ones cost no precision.
            int zeros = 0;
            // Eight digits at a time while there are eight (the NUL padding after the text makes the
            // 8-byte load safe at the end).
            uint64_t chunk;
            while (exact && eight_digits(q, chunk)) {
                q += 8;
                // A group of eight zeros is only noted. If no other digit follows, as in
                // 2.00000000, the mantissa stays 2 and the exponent 0.
                if (chunk == 0) {
                    zeros += 8;
                    continue;
                }
                if (mant) {
                    // The waiting zeros have to go into the mantissa before the new group, so they
                    // count towards the limit of 19. It also keeps the index into kPow10u at 18 or
                    // below, as sig is at least 1 here. After the break the loop below steps over
                    // the remaining digits.
                    if (sig + zeros + 8 > 19) {
                        exact = false;
                        break;
                    }
                    mant = mant * kPow10u[zeros + 8] + chunk;
                    sig += zeros + 8;
                } else {
                    // Nothing but zeros so far, so the group becomes the mantissa and the zeros
                    // before it show only in the exponent.
                    mant = chunk;
                    sig = 8; // at most
                }
                e10 -= zeros + 8;
                zeros = 0;
            }
            // Takes the last digits, fewer than eight, or all that remain once exact is false. In
            // 0.001 two zeros wait, then the 1 makes mant 1 and e10 -3, giving 1 / 1000.
            while (cls(*q) & C_DIGIT) {
                int dgt = *q++ - '0';
                if (dgt == 0) {
                    ++zeros;
                    continue;
                }
                if (!exact || (mant && sig + zeros + 1 > 19)) {
                    exact = false;
                    continue;
                }
                if (mant) {
                    // Runs zeros + 1 times: once for each waiting zero and once to make room for
                    // the new digit.
                    for (int z = 0; z <= zeros; ++z) mant *= 10;
                    sig += zeros + 1;
                } else {
                    sig = 1;
                }
                mant += uint64_t(dgt);
                e10 -= zeros + 1;
                zeros = 0;
            }
        }
        if (*q == 'E' || *q == 'e') {
            real = true;
            ++q;
            bool eneg = false;
            if (*q == '+' || *q == '-') eneg = *q++ == '-';
            if (!(cls(*q) & C_DIGIT)) {
                p_ = q;
                return fail(kMsgSyntax, "bad exponent");
            }
            int ex = 0;
            while (cls(*q) & C_DIGIT) {
                // Further digits are ignored once the value reaches 100000, so a long exponent
                // cannot overflow the int. Such values lie far outside the range of the fast path,
                // and from_chars reads the exponent from the text itself.
                if (ex < 100000) ex = ex * 10 + (*q - '0');
                ++q;
            }
            // The written exponent adds to the one from the decimal places: 1.5E3 has mantissa 15
            // and exponent -1 + 3 = 2, so 1500.
            e10 += eneg ? -ex : ex;
        }
        p_ = q;
        // Eighteen digits fit in int64_t with either sign; nineteen might not. The count includes
        // leading zeros. Longer integers go on to from_chars and become reals with a warning.
        if (!real && nd <= 18) {
            v.kind = Kind::Integer;
            v.i = neg ? -(int64_t)acc : (int64_t)acc;
            return true;
        }
        // A mantissa below 2^53 and a power of ten up to 1e22 are both exact doubles, so one
        // multiplication or division gives the correctly rounded value.
        static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (real && exact && mant <= (uint64_t(1) << 53) && e10 >= -22 && e10 <= 22) {
            double d = (double)mant;
            // Negative powers divide by a positive one, since 10^-n has no exact double while 10^n
            // has one up to 22.
            d = e10 < 0 ? d / kPow10[-e10] : d * kPow10[e10];
            v.kind = Kind::Real;
            v.r = neg ? -d : d;
            return true;
        }
        double d = 0;
        // from_chars does not accept a leading '+', so it is stepped over; a '-' is passed on. The
        // check of r.ptr below requires that it read exactly the characters scanned here.
        auto r = std::from_chars(*s == '+' ? s + 1 : s, q, d);
        // from_chars gives this same error for values too large and too small, and leaves d
        // unchanged. A negative exponent tells them apart: 1E-400 becomes zero with its sign kept,
        // 1E400 is reported and left unset. Both return true, so the instance itself is kept.
        if (r.ec == std::errc::result_out_of_range) {
            bool tiny = false;
            for (const char *x = s; x < q; ++x)
                if ((*x == 'E' || *x == 'e') && x[1] == '-') tiny = true;
            if (tiny) {
                v.kind = Kind::Real;
                v.r = neg ? -0.0 : 0.0;
                return true;
            }
            say(kMsgNumber, Severity::Error, line_, cur_id_, "number %.*s out of range, left unset",
                (int)std::min<size_t>(size_t(q - s), 40), s);
            v = Value{};
            return true;
        }
        if (r.ec != std::errc() || r.ptr != q) return fail(kMsgSyntax, "bad number");
        if (!real) {
            say(kMsgNumber, Severity::Warning, line_, cur_id_, "integer too large, kept as a real");
        }
        v.kind = Kind::Real;
        v.r = d;
        return true;
    }

    bool enumeration(Value &v)
    {
        const char *s = ++p_;
        while (cls(*p_) & (C_ALPHA | C_DIGIT)) ++p_;
        size_t len = size_t(p_ - s);
        if (*p_ != '.' || len == 0 || len > 255) return fail(kMsgSyntax, "bad enumeration");
        ++p_;
        if (len == 1) {
            // Clearing bit 0x20 turns a lower-case letter into upper case, so .t. and .T. are the
            // same logical. Other single letters go on to be ordinary enumeration values.
            char c = char(*s & ~0x20);
            if (c == 'T' || c == 'F' || c == 'U') {
                v.kind = Kind::Logical;
                v.i = c == 'T' ? kTrue : c == 'F' ? kFalse : kUnknown;
                return true;
            }
        }
        char low[256];
        // The length limit of 255 above keeps this within low. Interning the lower-case form gives
        // .STEEL. and .Steel. the same name.
        for (size_t k = 0; k < len; ++k) low[k] = lower_ascii(s[k]);
        v.kind = Kind::Enum;
        v.e = intern(low, len);
        return true;
    }

    bool binary(Value &v)
    {
        const char *s = ++p_;
        while (cls(*p_) & C_HEX) ++p_;
        if (*p_ != '"' || p_ == s) return fail(kMsgSyntax, "bad binary");
        v.kind = Kind::Binary;
        // The hex digits are kept as text, just as written; v.n is the number of characters, not
        // of bytes or bits. At least one digit is required.
        v.s = d_->arena.copy_string(s, size_t(p_ - s));
        v.n = uint32_t(p_ - s);
        ++p_;
        return true;
    }

    bool list(Value &v, int depth)
    {
        if (depth >= kMaxDepth) return fail(kMsgNesting, "lists nested too deeply");
        ++p_;
        // Nested lists push above this mark and take their values off again before returning, so
        // on success all that lies above it are the elements of this list.
        size_t base = stack_.size();
        bool ok = item_list(
            [&] {
                Value t{};
                if (!value(t, depth + 1)) return false;
                stack_.push_back(t);
                return true;
            },
            "expected ',' or ')' in a list");
        if (!ok) {
            stack_.resize(base);
            return false;
        }
        size_t n = stack_.size() - base;
        v = Value{};
        v.kind = Kind::List;
        v.n = (uint32_t)n;
        if (n) {
            v.elems = (Value *)d_->arena.alloc(sizeof(Value) * n);
            // The elements become one block in the arena. An empty list has n 0 and gets no block.
            std::memcpy(v.elems, &stack_[base], sizeof(Value) * n);
        }
        stack_.resize(base);
        return true;
    }

    bool typed(Value &v, int depth)
    {
        uint32_t len;
        const char *kw = keyword(len);
        if (!len || len > 255) return fail(kMsgSyntax, "bad parameter");
        if (!expect('(', "expected '(' after a type name")) return false;
        if (!ws()) return false;
        // Exactly one value is expected between the parentheses. Empty ones fail, since value()
        // meets the ')' and reports an unexpected character.
        Value inner{};
        if (!value(inner, depth + 1)) return false;
        if (!expect(')', "expected ')' after a typed value")) return false;
        char low[256];
        for (uint32_t k = 0; k < len; ++k) low[k] = lower_ascii(kw[k]);
        Typed *t = (Typed *)d_->arena.alloc(sizeof(Typed));
        t->name = intern(low, len);
        t->value = inner;
        v = Value{};
        v.kind = Kind::Typed;
        v.typed = t;
        return true;
    }

    // Parses "p1, p2, ...)" (the '(' already taken), handing each element to item, which parses
    // it with value() and keeps it; bad_separator is the message for anything else after one.
    template <class Item>
    bool item_list(Item item, const char *bad_separator = "expected ',' or ')' in a parameter list")
    {
        if (!ws()) return false;
        // An empty list is allowed, but only here. After a comma item() is called again, so "(1,)"
        // fails on the ')' where a value should be.
        if (*p_ == ')') {
            ++p_;
            return true;
        }
        for (;;) {
            if (!item()) return false;
            if (!ws()) return false;
            if (*p_ == ',') {
                ++p_;
                if (!ws()) return false;
                continue;
            }
            if (*p_ == ')') {
                ++p_;
                return true;
            }
            return fail(kMsgSyntax, bad_separator);
        }
    }

    // Parses "p1, p2, ...)" (the '(' already taken): the first n into out, the rest counted.
    bool params(Value *out, uint32_t n, uint32_t &got)
    {
        got = 0;
        return item_list([&] {
            Value spare{};
            // Values beyond the first n are parsed into a spare and dropped, since the scan has to
            // get past them anyway. got still counts them, so the caller can report the mismatch.
            Value *dst = got < n ? &out[got] : &spare;
            if (!value(*dst, 1)) return false;
            ++got;
            return true;
        });
    }

    // Parses "p1, ...)" onto the stack; gives the count.
    bool params_to_stack(uint32_t &count)
    {
        // On success the values stay on the stack for the caller, who must copy them and shrink
        // it. On failure earlier values may be left behind, so the caller restores its own mark in
        // that case as well.
        size_t base = stack_.size();
        count = 0;
        bool ok = item_list([&] {
            Value t{};
            if (!value(t, 1)) return false;
            stack_.push_back(t);
            return true;
        });
        if (ok) count = uint32_t(stack_.size() - base);
        return ok;
    }

    // Entity names as spelt in the file, remembered: a file spells each name the same way
    // thousands of times, and one comparison of the spelling is cheaper than the dictionary's
    // case-blind lookup.
    struct NameSlot {
        std::string spelling;
        const EntityDef *e = nullptr;
    };
    NameSlot names_[512];
    const EntityDef *entity(const char *name, uint32_t len)
    {
        uint64_t w = 0;
        std::memcpy(&w, name, len < 8 ? len : 8);
        if (len < 8) w &= (uint64_t(1) << (8 * len)) - 1;
        uint64_t tail = 0;
        if (len > 8) std::memcpy(&tail, name + len - 8, 8);
        // The hash mixes the first eight characters, the last eight and the length. Its top 9 bits
        // (64 - 55) pick one of the 512 slots.
        uint64_t h = (w ^ (tail * 0x9E3779B97F4A7C15ull) ^ len) * 0xff51afd7ed558ccdull;
        NameSlot &s = names_[h >> 55];
        // The whole spelling is compared, since names that differ only in the middle share a hash.
        // A slot holds one name, and a later name with the same slot replaces it. Only names found
        // in the dictionary are stored.
        if (s.spelling.size() == len && std::memcmp(s.spelling.data(), name, len) == 0) return s.e;
        const EntityDef *e = sch_->entity(name, len);
        if (e) {
            s.spelling.assign(name, len);
            s.e = e;
        }
        return e;
    }

    void note_unknown(const char *name, size_t len)
    {
        // Names are compared in lower case, so a type spelt in two ways is reported once, at the
        // first instance that uses it.
        std::string n = lower_copy(name, len);
        if (unknown_.insert(n).second) {
            unknown_order_.push_back(n);
            say(kMsgUnknownEntity, Severity::Warning, line_, cur_id_,
                "entity %s is not in the %s dictionary; kept as a generic instance", n.c_str(),
                sch_->name());
        }
    }

    // Finds the generic type for one unknown name (parts null) or for the partials of a complex
    // instance. The types are cached by spelling so that the schema is asked once for each.
    const TypeInfo *generic(const char *name, uint32_t len, const std::vector<Partial> *parts)
    {
        std::string key;
        std::vector<std::string> names;
        std::vector<const char *> ptrs;
        if (!parts) key.assign(name, len);
        if (parts) {
            // The parenthesis cannot begin a simple name, so a complex instance and a simple one
            // cannot share a key.
            key.push_back('(');
            for (auto &p : *parts) {
                names.emplace_back(p.name, p.len);
                key += names.back() + " ";
            }
            // Pointers are taken only after names is complete. Growing the vector moves its
            // strings, and pointers taken earlier could dangle.
            for (auto &s : names) ptrs.push_back(s.c_str());
        }
        auto it = generic_cache_.find(key);
        if (it != generic_cache_.end()) return it->second;
        const TypeInfo *t = sch_->generic_type(std::string(name, len).c_str(), ptrs);
        generic_cache_[key] = t;
        return t;
    }

    Instance *simple_instance(uint32_t id);
    Instance *complex_instance(uint32_t id);
    bool instance();
    bool header();
    bool resolve_schemas();
    void finish();

    bool skip_resync_ = false;
};

bool Reader::value(Value &v, int depth)
{
    // p_ must stand on the first character of the value, blanks already skipped; on success it
    // ends just after the value. The first character alone decides which kind is parsed.
    switch (*p_) {
        case '\'': return string(v);
        case '#': {
            ++p_;
            if (!(cls(*p_) & C_DIGIT)) return fail(kMsgSyntax, "bad reference");
            uint64_t id = 0;
            int nd = 0;
            while (cls(*p_) & C_DIGIT) {
                id = id * 10 + uint64_t(*p_ - '0');
                // Ten digits can exceed 32 bits, so the id is kept in 64 bits, and finish() treats
                // one that is too large as a reference to nothing.
                if (++nd > 10) return fail(kMsgSyntax, "reference id too large");
                ++p_;
            }
            // Only the number is stored, since the instance may come later in the file. finish()
            // turns it into Kind::Ref or unsets it.
            v.kind = Kind::RefId;
            v.rid = id;
            return true;
        }
        case '$':
            ++p_;
            v.kind = Kind::Unset;
            return true;
        case '*':
            ++p_;
            v.kind = Kind::Derived;
            return true;
        case '.': return enumeration(v);
        case '"': return binary(v);
        case '(': return list(v, depth);
        case '+':
        case '-':
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7':
        case '8':
        case '9': return number(v);
        default:
            if ((cls(*p_) & C_ALPHA) || *p_ == '!') return typed(v, depth);
            return fail(kMsgSyntax, at_end() ? "unexpected end of file" : "unexpected character");
    }
}

Instance *Reader::simple_instance(uint32_t id)
{
    uint32_t len;
    const char *kw = keyword(len);
    if (!len) {
        fail(kMsgSyntax, "expected an entity name");
        return nullptr;
    }
    if (!expect('(', "expected '(' after the entity name")) return nullptr;
    // Known names are parsed straight into the attribute slots of the new instance. For unknown
    // ones the number of parameters is not known beforehand, so they go through the stack.
    const EntityDef *e = entity(kw, len);
    if (e) {
        const TypeInfo *t = sch_->simple_type(e);
        Instance *inst = d_->new_instance(t, id);
        uint32_t n = (uint32_t)t->slots().size(), got;
        // On failure the half-filled instance is just dropped; its memory stays in the arena until
        // the design goes. It has not entered order_, so nothing refers to it.
        if (!params(inst->attrs_, n, got)) return nullptr;
        if (got != n) {
            say(kMsgAttrCount, Severity::Warning, line_, id, "%s has %u attributes, %u given",
                t->name(), n, got);
            const auto &sl = t->slots();
            // Slots the file did not give are unset, or '*' where the schema derives them. With
            // too many parameters this loop does not run, and the extra ones are already dropped.
            for (uint32_t k = got; k < n; ++k) {
                inst->attrs_[k] = Value{};
                if (sl[k].derived) inst->attrs_[k].kind = Kind::Derived;
            }
        }
        return inst;
    }
    note_unknown(kw, len);
    size_t base = stack_.size();
    uint32_t count;
    if (!params_to_stack(count)) {
        stack_.resize(base);
        return nullptr;
    }
    const TypeInfo *t = generic(kw, len, nullptr);
    Instance *inst = d_->new_instance(t, id);
    // A generic simple instance holds all its parameters as one list in slot 0, so nothing the
    // file gave is lost although the attribute names are unknown.
    Value &v = inst->attrs_[0];
    v.kind = Kind::List;
    v.n = count;
    if (count) {
        v.elems = (Value *)d_->arena.alloc(sizeof(Value) * count);
        std::memcpy(v.elems, &stack_[base], sizeof(Value) * count);
    }
    stack_.resize(base);
    return inst;
}

Instance *Reader::complex_instance(uint32_t id)
{
    ++p_; // '('
    size_t base0 = stack_.size();
    // The vector is a member reused for every complex instance, which saves an allocation each
    // time.
    partials_.clear();
    for (;;) {
        if (!ws()) return nullptr;
        if (*p_ == ')') break;
        uint32_t len;
        const char *kw = keyword(len);
        if (!len) {
            fail(kMsgSyntax, "expected a partial entity name");
            stack_.resize(base0);
            return nullptr;
        }
        if (!expect('(', "expected '(' after a partial entity name")) {
            stack_.resize(base0);
            return nullptr;
        }
        uint32_t base = (uint32_t)stack_.size(), count;
        if (!params_to_stack(count)) {
            stack_.resize(base0);
            return nullptr;
        }
        // The parameters stay on the stack until the type is known, because the type decides into
        // which slots they go.
        partials_.push_back({kw, len, base, count});
    }
    ++p_;
    if (partials_.empty()) {
        fail(kMsgSyntax, "empty complex instance");
        return nullptr;
    }
    // Known partials: the complex type of their leaves, cached by the index sequence.
    std::vector<const EntityDef *> ents;
    ents.reserve(partials_.size());
    bool known = true;
    // FNV-1a style hash over the dictionary indexes. It depends on their order, as the comparison
    // in the bucket does.
    uint64_t h = 1469598103934665603ull;
    for (auto &p : partials_) {
        const EntityDef *e = entity(p.name, p.len);
        if (!e) {
            known = false;
            note_unknown(p.name, p.len);
        } else {
            h = (h ^ e->index) * 1099511628211ull;
        }
        ents.push_back(e);
    }
    const TypeInfo *t = nullptr;
    if (known) {
        auto &bucket = complex_cache_[h];
        for (auto &k : bucket) {
            if (k.idx.size() != ents.size()) continue;
            bool same = true;
            // Compares the sequence index by index; the loop stops at the first difference.
            for (size_t j = 0; j < ents.size() && same; ++j) same = k.idx[j] == ents[j]->index;
            if (same) t = k.t;
        }
        if (!t) {
            t = sch_->complex_type(ents);
            ComplexKey k{{}, t};
            for (auto *e : ents) k.idx.push_back(e->index);
            bucket.push_back(std::move(k));
        }
    }
    Instance *inst;
    if (t) {
        inst = d_->new_instance(t, id);
        const auto &segs = t->segments();
        std::vector<bool> filled(segs.size(), false);
        for (size_t j = 0; j < partials_.size(); ++j) {
            const Partial &p = partials_[j];
            // Finds the segment of this partial's entity, so attributes reach their slots whatever
            // the order of the partials in the file. A second partial of the same entity, or one
            // outside the type, is reported and ignored.
            size_t s = 0;
            while (s < segs.size() && segs[s].entity != ents[j]) ++s;
            if (s == segs.size() || filled[s]) {
                say(kMsgComplex, Severity::Warning, line_, id,
                    "partial %s repeated or misplaced; ignored", ents[j]->name);
                continue;
            }
            filled[s] = true;
            // The smaller count limits the copy: surplus parameters must not run into the next
            // segment, and missing ones leave the slots as new_instance made them.
            uint32_t n = std::min(p.count, segs[s].count);
            if (p.count != segs[s].count)
                say(kMsgAttrCount, Severity::Warning, line_, id,
                    "partial %s has %u attributes, %u given", ents[j]->name, segs[s].count,
                    p.count);
            for (uint32_t k = 0; k < n; ++k) {
                Value &dst = inst->attrs_[segs[s].first + k];
                // A derived slot stays '*' whatever the file gives.
                if (dst.kind != Kind::Derived || stack_[p.base + k].kind == Kind::Derived)
                    dst = stack_[p.base + k];
            }
        }
        for (size_t s = 0; s < segs.size(); ++s)
            if (!filled[s] && segs[s].count) {
                say(kMsgComplex, Severity::Warning, line_, id,
                    "partial %s missing; its attributes unset", segs[s].name);
            }
    } else {
        // Reached when a partial is unknown or no complex type was found. Each partial then
        // becomes one list in the slot with its lower-case name, the known ones included.
        const TypeInfo *g = generic(partials_[0].name, partials_[0].len, &partials_);
        inst = d_->new_instance(g, id);
        for (auto &p : partials_) {
            std::string low = lower_copy(p.name, p.len);
            int k = g->find_slot(low.c_str());
            if (k < 0) continue;
            Value &v = inst->attrs_[k];
            if (v.kind == Kind::List) continue; // a repeated partial: first kept
            v.kind = Kind::List;
            v.n = p.count;
            if (p.count) {
                v.elems = (Value *)d_->arena.alloc(sizeof(Value) * p.count);
                std::memcpy(v.elems, &stack_[p.base], sizeof(Value) * p.count);
            }
        }
    }
    stack_.resize(base0);
    return inst;
}

// One data instance "#id = record ;".
bool Reader::instance()
{
    // The first line is kept before parsing moves line_ on, because an instance may cover many
    // lines.
    uint32_t line = line_;
    cur_id_ = 0;
    ++p_; // '#'
    if (!(cls(*p_) & C_DIGIT)) return fail(kMsgSyntax, "bad instance id");
    uint64_t id = 0;
    int nd = 0;
    while (cls(*p_) & C_DIGIT) {
        id = id * 10 + uint64_t(*p_ - '0');
        if (++nd > 10) return fail(kMsgSyntax, "instance id too large");
        ++p_;
    }
    // Id 0 is refused; cur_id_ uses 0 for "no instance". The upper bound also keeps the cast to 32
    // bits below from cutting anything off.
    if (id == 0 || id > 0xFFFFFFF0ull) return fail(kMsgSyntax, "instance id out of range");
    cur_id_ = (uint32_t)id;
    if (!expect('=', "expected '=' after the instance id")) return false;
    if (!ws()) return false;
    Instance *inst = *p_ == '(' ? complex_instance(cur_id_) : simple_instance(cur_id_);
    if (!inst) return false;
    if (!expect(';', "expected ';' after the instance")) return false;
    // Recorded only after the ';' has been found. An instance that fails earlier leaves no trace
    // in order_, lines_ or type_counts_, and order_ and lines_ keep the same length.
    order_.push_back(inst);
    uint32_t ti = inst->type()->index();
    if (ti >= type_counts_.size()) type_counts_.resize(ti + 1, 0);
    ++type_counts_[ti];
    lines_.push_back(line);
    return true;
}

// "HEADER; entity(...); ... ENDSEC;" into the design's header instances.
bool Reader::header()
{
    const Schema *hs = Schema::find("header_section_schema");
    if (!ws()) return false;
    // A missing section is reported, but true is returned, so that the data after it is still
    // read. False means that there is nothing left to read.
    if (!word("HEADER")) {
        say(kMsgHeader, Severity::Error, line_, 0, "HEADER section missing");
        return true;
    }
    if (!expect(';', "expected ';' after HEADER")) return true;
    for (;;) {
        if (!ws()) return false;
        if (at_end()) {
            say(kMsgTruncated, Severity::Error, line_, 0, "end of file in the header section");
            return false;
        }
        if (word("ENDSEC")) {
            if (!expect(';', "expected ';' after ENDSEC")) resync();
            return true;
        }
        uint32_t len, line = line_;
        const char *kw = keyword(len);
        if (!len) {
            say(kMsgHeader, Severity::Error, line_, 0, "bad header entry");
            resync();
            continue;
        }
        const EntityDef *e = hs->entity(kw, len);
        Instance *target = nullptr;
        // Header instances exist already, made by make_header(), and are filled in place. For
        // entities without one the parameters are parsed and dropped, just to reach the ';'.
        if (e) target = design_->header(e->name);
        if (!expect('(', "expected '(' in the header")) {
            resync();
            continue;
        }
        if (target) {
            uint32_t n = (uint32_t)target->attribute_count(), got;
            if (!params(target->attrs_, n, got)) {
                resync();
                continue;
            }
            if (got != n)
                say(kMsgHeader, Severity::Warning, line, 0, "%s has %u attributes, %u given",
                    e->name, n, got);
        } else {
            uint32_t count;
            size_t base = stack_.size();
            bool ok = params_to_stack(count);
            stack_.resize(base);
            if (!ok) {
                resync();
                continue;
            }
        }
        if (!expect(';', "expected ';' after a header entry")) resync();
    }
}

// Runs the reader hook for every FILE_SCHEMA name and picks the dictionary.
bool Reader::resolve_schemas()
{
    Instance *fs = design_->header("file_schema");
    Aggregate names = fs->aggregate("schema_identifiers");
    FileSchemaReaderHook hook = file_schema_reader_hook();
    std::vector<std::string> edited;
    for (size_t k = 0; k < names.size(); ++k) {
        const char *n = names.string_at(k);
        if (!n) continue;
        // Room for an edit that lengthens the name a little; the last byte always stays NUL.
        size_t len = std::strlen(n);
        std::vector<char> buf(len + 257, 0);
        std::memcpy(buf.data(), n, len);
        // The hook may rewrite the name in the buffer. Any nonzero result refuses the file, and
        // run() then gives up the whole read.
        if (hook && hook(design_, buf.data()) != 0) {
            say(kMsgSchema, Severity::Error, 0, 0, "FILE_SCHEMA name '%s' refused", n);
            return false;
        }
        buf.back() = 0;
        edited.emplace_back(buf.data());
    }
    // Schemas already present, which the hook may have added, take precedence over the names in
    // the file.
    if (d_->schemas.empty()) {
        for (auto &n : edited) {
            // Cuts off an object identifier after the name: "AUTOMOTIVE_DESIGN { 1 0 10303 214 }"
            // becomes "AUTOMOTIVE_DESIGN". With no brace the whole name is kept.
            std::string s = n.substr(0, n.find('{'));
            while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
            if (!s.empty()) design_->add_schema(s.c_str());
        }
    }
    for (auto &s : d_->schemas) {
        const Schema *x = Schema::find(s.c_str());
        // The first name with a dictionary wins. The header schema is passed over, since it
        // describes the header entities and not the data.
        if (x && std::strcmp(x->name(), "header_section_schema") != 0) {
            sch_ = x;
            break;
        }
    }
    if (!sch_) {
        sch_ = Schema::find("config_control_design");
        say(kMsgSchema, Severity::Warning, 0, 0,
            "no known schema in FILE_SCHEMA; read with config_control_design");
        if (d_->schemas.empty()) design_->add_schema("config_control_design");
    }
    d_->schema = sch_;
    return true;
}

// Pass 2: ids to instances, references resolved, extents built.
void Reader::finish()
{
    size_t n = order_.size();
    uint32_t maxid = 0;
    for (Instance *i : order_) maxid = std::max(maxid, i->id());
    std::vector<Instance *> dense;
    std::vector<std::pair<uint32_t, uint32_t>> sparse; // (id, position)
    // A direct table is used while the ids are not too scattered. For 1000 instances it serves ids
    // up to 5024; beyond that a sorted list avoids a huge and mostly empty table.
    bool use_dense = (uint64_t)maxid <= 4 * (uint64_t)n + 1024;
    if (use_dense) {
        dense.assign((size_t)maxid + 1, nullptr);
        for (size_t k = 0; k < n; ++k) {
            Instance *&slot = dense[order_[k]->id()];
            // The loop runs in file order, so the first instance with an id keeps it, and
            // references to that id lead to it.
            if (slot) {
                say(kMsgDuplicateId, Severity::Error, lines_[k], order_[k]->id(),
                    "id used again; this instance is left out");
                order_[k] = nullptr;
            } else {
                slot = order_[k];
            }
        }
    } else {
        sparse.reserve(n);
        for (size_t k = 0; k < n; ++k) sparse.emplace_back(order_[k]->id(), (uint32_t)k);
        // Pairs sort by id and then by position, so among equal ids the first in the file comes
        // first and is kept, as with the table.
        std::sort(sparse.begin(), sparse.end());
        size_t w = 0;
        for (size_t k = 0; k < sparse.size(); ++k) {
            if (w && sparse[w - 1].first == sparse[k].first) {
                uint32_t pos = sparse[k].second;
                say(kMsgDuplicateId, Severity::Error, lines_[pos], sparse[k].first,
                    "id used again; this instance is left out");
                order_[pos] = nullptr;
                continue;
            }
            // Moves the kept entries together in place; w does not pass k, so no entry is
            // overwritten before it has been read.
            sparse[w++] = sparse[k];
        }
        sparse.resize(w);
    }
    auto lookup = [&](uint64_t id) -> Instance * {
        if (use_dense) return id < dense.size() ? dense[id] : nullptr;
        // Searching with position 0 finds the first entry with this id, if there is one, because
        // no position is lower.
        auto it = std::lower_bound(sparse.begin(), sparse.end(), std::make_pair((uint32_t)id, 0u));
        return it != sparse.end() && it->first == id ? order_[it->second] : nullptr;
    };
    // Declared outside the loop because resolve reads it by reference to name the instance and
    // line in its message.
    size_t pos = 0;
    auto resolve = [&](Value &v, auto &self) -> void {
        switch (v.kind) {
            case Kind::RefId: {
                Instance *t = v.rid <= 0xFFFFFFFFull ? lookup(v.rid) : nullptr;
                if (!t) {
                    say(kMsgDanglingRef, Severity::Error, lines_[pos], order_[pos]->id(),
                        "reference to #%llu, which no instance has; made unset",
                        (unsigned long long)v.rid);
                    // Only this value is unset. Inside a list the element stays in its place, so
                    // the length and the other elements are unchanged.
                    v = Value{};
                } else {
                    v.kind = Kind::Ref;
                    v.ref = t;
                }
                break;
            }
            case Kind::List:
                for (uint32_t k = 0; k < v.n; ++k) {
                    Value &e = v.elems[k];
                    if (e.kind == Kind::RefId || e.kind == Kind::List || e.kind == Kind::Typed)
                        self(e, self);
                }
                break;
            case Kind::Typed: self(v.typed->value, self); break;
            default: break;
        }
    };
    // One pass resolves the references and files each instance in the design's list and its
    // type's extent (both in id order when the file is; otherwise sorted afterwards). Header
    // values hold no references.
    auto &all = d_->all;
    auto &ext = d_->extents;
    all.reserve(n);
    // instance() counted every type it met, so after this each type index used below has an
    // extent.
    if (ext.size() < type_counts_.size()) ext.resize(type_counts_.size());
    for (size_t k = 0; k < type_counts_.size(); ++k) ext[k].reserve(type_counts_[k]);
    bool sorted = true;
    for (pos = 0; pos < n; ++pos) {
        Instance *i = order_[pos];
        if (!i) continue;
        size_t na = i->attribute_count();
        for (size_t k = 0; k < na; ++k) {
            Value &v = i->attrs_[k];
            if (v.kind == Kind::RefId || v.kind == Kind::List || v.kind == Kind::Typed)
                resolve(v, resolve);
        }
        // One instance out of order is enough to need the sort below. Equal ids cannot occur any
        // more, since duplicates were set to null.
        if (!all.empty() && all.back()->id() > i->id()) sorted = false;
        all.push_back(i);
        ext[i->type()->index()].push_back(i);
    }
    if (!sorted) {
        std::sort(all.begin(), all.end(),
                  [](Instance *a, Instance *b) { return a->id() < b->id(); });
        // The extents were filled in file order and must follow the new order of all.
        d_->rebuild_extents();
    }
    d_->live = all.size();
    // all is in id order by now, so the last one has the largest id.
    d_->largest_id = all.empty() ? 0 : all.back()->id();
}

Design *Reader::run(char *owned)
{
    design_ = DesignImpl::make_design();
    d_ = design_->impl();
    d_->make_header();
    size_t size = size_t(end_ - beg_);
    // A quarter of the file size, held between 1 MB and 64 MB: a 100 MB file gets blocks of 25 MB,
    // a 400 MB file blocks of 64 MB.
    d_->arena.set_block_size(std::min<size_t>(std::max<size_t>(size / 4, 1u << 20), 64u << 20));
    // Used for each failure that ends the read: it frees the buffer and the half-made design, so
    // the caller gets null and has nothing to clean up.
    auto give_up = [&]() -> Design * {
        std::free(owned);
        Design::destroy(design_);
        return nullptr;
    };
    // Exchange structure keyword (a UTF-8 byte-order mark is allowed before it).
    if (size >= 3 && (unsigned char)p_[0] == 0xEF && (unsigned char)p_[1] == 0xBB &&
        (unsigned char)p_[2] == 0xBF)
        p_ += 3;
    if (!ws() || !word("ISO-10303-21")) {
        say(kMsgNotExchange, Severity::Error, line_, 0,
            "not a Part 21 exchange structure (no ISO-10303-21 keyword)");
        return give_up();
    }
    if (!expect(';', "expected ';' after ISO-10303-21")) resync();
    bool header_ok = header();
    // Runs even after a header that broke off, and must come before the data, because entity() and
    // the type lookups work on sch_.
    if (!resolve_schemas()) return give_up();
    // Data sections.
    bool data_seen = false, ended = false;
    while (header_ok) {
        // Each turn handles one section, so a file may have several DATA sections; their instances
        // share one id space.
        if (!ws() || at_end()) break;
        if (word("DATA")) {
            data_seen = true;
            if (!ws()) break;
            if (*p_ == '(') { // DATA('name', ('schema')) of later editions: ignored
                uint32_t count;
                ++p_;
                // The section's own parameters are parsed only to get past them; the stack goes
                // back whether that worked or not.
                size_t base = stack_.size();
                bool ok = params_to_stack(count);
                stack_.resize(base);
                if (!ok) resync();
            }
            if (!expect(';', "expected ';' after DATA")) resync();
            for (;;) {
                if (!ws()) break;
                if (at_end()) break;
                if (*p_ == '#') {
                    // Cleared for each instance, since only an unterminated string in this very
                    // one may suppress the resync.
                    skip_resync_ = false;
                    if (!instance() && !skip_resync_) resync(true);
                    continue;
                }
                if (word("ENDSEC")) {
                    if (!expect(';', "expected ';' after ENDSEC")) resync();
                    break;
                }
                cur_id_ = 0;
                fail(kMsgSyntax, "expected an instance");
                // Neither an instance nor ENDSEC stands here. resync() consumes at least one
                // character, so the loop makes progress.
                resync();
            }
            continue;
        }
        if (word("END-ISO-10303-21")) {
            ended = true;
            expect(';', "expected ';' after END-ISO-10303-21");
            break;
        }
        cur_id_ = 0;
        fail(kMsgSyntax, "expected DATA or END-ISO-10303-21");
        resync();
    }
    if (!data_seen || !ended)
        say(kMsgTruncated, Severity::Warning, line_, 0,
            data_seen ? "no END-ISO-10303-21; the file may be truncated"
                      : "no DATA section; the file may be truncated");
    std::free(owned); // everything kept is in the arena now
    // The text is gone, so the pointers are cleared. finish() works from ids, arena values and
    // lines_ alone.
    beg_ = p_ = end_ = nullptr;
    finish();
    // Goes directly to emit(), because say() would count and hide this one too.
    if (hidden_)
        emit(kMsgMore, Severity::Warning, file_, 0, 0, "%zu further messages not shown", hidden_);
    if (rep_) {
        // Taken after finish(), so duplicates left out are not counted, while their errors are.
        rep_->instances = d_->all.size();
        rep_->errors = errors_;
        rep_->warnings = warnings_;
        rep_->unknown_names = unknown_order_;
    }
    // Only a completed read becomes current; the paths through give_up() return before this.
    design_->make_current();
    return design_;
}

} // namespace

Design *read_design(const char *data, size_t size, const char *file, ReadReport *report,
                    char *owned_buffer)
{
    // data must be followed by NUL padding, since the scanning loops look ahead without testing
    // the end. Pass the buffer as owned_buffer as well to have it freed with std::free; otherwise
    // the caller still owns it.
    Reader r(data, size, file, report);
    return r.run(owned_buffer);
}

} // namespace stepkit
