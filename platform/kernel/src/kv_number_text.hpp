// Numbers written to text streams with less work: a locale that is the C locale in every respect,
// formatting numbers included, but whose number formatter takes a short road for the common cases.
#pragma once

#include <locale>
#include <ostream>
#include <streambuf>

namespace kv {

// The C locale with a number formatter that writes finite doubles and integers with
// std::to_chars, which gives the very characters the C locale's own formatter gives for the
// stream's flags, precision and width; whatever it has no short road for (infinities, NaN,
// hexadecimal floats, a sign or point asked for, padding, another locale's punctuation) it hands
// to the C locale's formatter.
const std::locale &quick_number_locale();

// A stream buffer whose stream keeps the quick-number locale: serve gives it to the stream, and
// whenever the stream is given the C locale later on (as writers do that want C-locale numbers),
// the buffer gives it the quick one again, which writes the same characters. A stream takes its
// number formatter from the new locale before it tells its buffer of the change, so the one the
// buffer puts back is the one the stream goes on with.
class QuickNumberBuf : public std::streambuf {
public:
    void serve(std::ostream &os)
    {
        stream_ = &os;
        os.imbue(quick_number_locale());
    }

protected:
    void imbue(const std::locale &loc) override
    {
        if (stream_ && loc == std::locale::classic()) stream_->imbue(quick_number_locale());
    }

private:
    std::ostream *stream_ = nullptr;
};

} // namespace kv
