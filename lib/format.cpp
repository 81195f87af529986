#include "lib/format.h"

#include "lib/address.h"
#include "lib/char_class.h"
#include "lib/unicode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Counts every byte and stores those that fit.
class output {
public:
    output() = default;
    output(char* buffer, size_t capacity) : buffer_{buffer}, capacity_{capacity} {}

    size_t length() const { return length_; }
    size_t stored() const { return std::min(length_, capacity_); }

    void put(char byte)
    {
        if (length_ < capacity_)
            buffer_[length_] = byte;
        ++length_;
    }

    void put(const char* text, size_t count)
    {
        while (count-- != 0)
            put(*text++);
    }

    void repeat(char byte, size_t count)
    {
        while (count-- != 0)
            put(byte);
    }

    void put_utf8(char32_t code_point)
    {
        const uint32_t count = utf8_length(code_point);
        if (length_ + count > capacity_)
            capacity_ = stored(); // the stored text ends before a character that would be split

        const uint32_t lead_mark = count == 1 ? 0 : 0xff00 >> count;
        uint32_t shift = 6 * (count - 1);
        put(static_cast<char>(lead_mark | code_point >> shift));
        while (shift != 0) {
            shift -= 6;
            put(static_cast<char>(0x80 | (code_point >> shift & 0x3f)));
        }
    }

private:
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

// Stops at a NUL or before the character that would exceed `budget` bytes. The text needs no NUL if
// the budget is used up first.
void put_utf16(output& out, const char16_t* text, size_t budget)
{
    while (budget != 0 && *text != 0) {
        const char16_t unit = *text++;
        char32_t code_point = is_surrogate(unit) ? replacement_character : unit;
        if (is_high_surrogate(unit)) {
            if (budget < utf8_length(first_paired_code_point))
                return; // a pair would not fit, and the next unit may not be there to tell
            if (is_low_surrogate(*text))
                code_point = join_surrogates(unit, *text++);
        }
        if (utf8_length(code_point) > budget)
            return;
        budget -= utf8_length(code_point);
        out.put_utf8(code_point);
    }
}

// The digits of a number, least significant first; none for zero. They are found by doubling, which
// spares the image a 64-bit division.
struct digit_string {
    std::array<uint8_t, 22> digits; // 64 bits in octal
    size_t count = 0;

    digit_string(uint64_t value, unsigned base)
    {
        for (int bit = 0; bit < 64; ++bit, value <<= 1) {
            auto carry = static_cast<unsigned>(value >> 63);
            for (size_t i = 0; i < count; ++i) {
                const unsigned doubled = digits[i] * 2 + carry;
                carry = doubled >= base ? 1 : 0;
                digits[i] = static_cast<uint8_t>(doubled - carry * base);
            }
            if (carry != 0)
                digits[count++] = 1;
        }
    }
};

// One conversion: what follows a '%' in the format, and the arguments that it names.
class conversion {
public:
    conversion(output& out, va_list& arguments) : out_{out}, arguments_{arguments} {}

    // Moves `format` past the conversion. False if there is no such conversion.
    bool run(const char*& format)
    {
        while (take_flag(*format))
            ++format;
        take_width(format);
        take_precision(format);
        take_length(format);
        return convert(*format++);
    }

private:
    enum class length_modifier { none, hh, h, l, ll };
    static constexpr size_t no_precision = SIZE_MAX;
    static constexpr size_t null_length = sizeof("(null)") - 1;

    bool take_flag(char flag)
    {
        if (flag == '-')
            left_justified_ = true;
        else if (flag == '+' || flag == ' ')
            sign_ = std::max(sign_, flag); // '+' wins
        else if (flag == '#')
            alternate_form_ = true;
        else if (flag == '0')
            zero_padded_ = true;
        else
            return false;
        return true;
    }

    int take_number(const char*& format)
    {
        if (*format == '*') {
            ++format;
            return va_arg(arguments_, int);
        }
        unsigned number = 0;
        while (is_digit(*format))
            number = number * 10 + (*format++ - '0');
        return static_cast<int>(number);
    }

    void take_width(const char*& format)
    {
        const int width = take_number(format);
        left_justified_ |= width < 0;
        width_ = width < 0 ? -static_cast<unsigned>(width) : width;
    }

    void take_precision(const char*& format)
    {
        if (*format != '.')
            return;
        if (const int precision = take_number(++format); precision >= 0)
            precision_ = precision;
    }

    void take_length(const char*& format)
    {
        const char letter = *format;
        if (letter != 'h' && letter != 'l')
            return;
        const bool doubled = *++format == letter;
        if (doubled)
            ++format;
        if (letter == 'h')
            length_ = doubled ? length_modifier::hh : length_modifier::h;
        else
            length_ = doubled ? length_modifier::ll : length_modifier::l;
    }

    uint64_t take_integer(bool is_signed)
    {
        if (length_ == length_modifier::ll)
            return va_arg(arguments_, uint64_t);

        const uint32_t word = va_arg(arguments_, uint32_t);
        const int unused_bits = length_ == length_modifier::hh  ? 24
                                : length_ == length_modifier::h ? 16
                                                                : 0;
        if (is_signed)
            return int64_t{static_cast<int32_t>(word << unused_bits) >> unused_bits};
        return word << unused_bits >> unused_bits;
    }

    bool convert(char letter)
    {
        switch (letter) {
        case 'd':
        case 'i':
            put_signed();
            return true;
        case 'u':
            put_integer(take_integer(false), 10, "");
            return true;
        case 'o':
            put_integer(take_integer(false), 8, "");
            return true;
        case 'x':
        case 'X':
            put_hexadecimal(letter);
            return true;
        case 'p':
            precision_ = precision_ == no_precision ? 8 : std::max<size_t>(precision_, 8);
            put_integer(address_of(va_arg(arguments_, const void*)), 16, "");
            return true;
        case 'c':
            put_character();
            return true;
        case 's':
            put_string();
            return true;
        case '%':
            out_.put('%');
            return true;
        default:
            return false;
        }
    }

    void put_signed()
    {
        const uint64_t value = take_integer(true);
        const bool negative = static_cast<int64_t>(value) < 0;
        const std::array sign{negative ? '-' : sign_, '\0'};
        put_integer(negative ? -value : value, 10, sign.data());
    }

    void put_hexadecimal(char letter)
    {
        const uint64_t value = take_integer(false);
        const std::array prefix{'0', letter, '\0'};
        digit_ten_ = letter == 'X' ? 'A' : 'a';
        put_integer(value, 16, alternate_form_ && value != 0 ? prefix.data() : "");
    }

    void put_integer(uint64_t value, unsigned base, const char* prefix)
    {
        const digit_string number{value, base};
        const size_t prefix_length = strlen(prefix);

        size_t digit_count = std::max(number.count, precision_ == no_precision ? 1 : precision_);
        if (base == 8 && alternate_form_)
            digit_count = std::max(digit_count, number.count + 1);
        if (zero_padded_ && !left_justified_ && precision_ == no_precision)
            digit_count += padding_for(prefix_length + digit_count);

        open_field(prefix_length + digit_count);
        out_.put(prefix, prefix_length);
        out_.repeat('0', digit_count - number.count);
        for (size_t i = number.count; i-- != 0;) {
            const int digit = number.digits[i];
            out_.put(static_cast<char>(digit < 10 ? '0' + digit : digit_ten_ + digit - 10));
        }
        close_field();
    }

    void put_character()
    {
        const int value = va_arg(arguments_, int);
        if (length_ == length_modifier::l) {
            const std::array text{static_cast<char16_t>(value), u'\0'};
            put_wide_text(text.data());
        } else {
            const auto byte = static_cast<char>(value);
            put_text(&byte, 1);
        }
    }

    void put_string()
    {
        const void* text = va_arg(arguments_, const void*);
        if (text == nullptr)
            put_text("(null)", precision_ >= null_length ? null_length : 0);
        else if (length_ == length_modifier::l)
            put_wide_text(static_cast<const char16_t*>(text));
        else
            put_text(static_cast<const char*>(text),
                     strnlen(static_cast<const char*>(text), precision_));
    }

    void put_text(const char* text, size_t length)
    {
        open_field(length);
        out_.put(text, length);
        close_field();
    }

    void put_wide_text(const char16_t* text)
    {
        output measure;
        put_utf16(measure, text, precision_);
        open_field(measure.length());
        put_utf16(out_, text, precision_);
        close_field();
    }

    size_t padding_for(size_t length) const { return width_ > length ? width_ - length : 0; }

    // Between them, these two pad `length` bytes to the width.
    void open_field(size_t length)
    {
        field_end_ = out_.length() + length + padding_for(length);
        if (!left_justified_)
            out_.repeat(' ', padding_for(length));
    }

    void close_field() { out_.repeat(' ', field_end_ - out_.length()); }

    output& out_;
    va_list& arguments_;
    size_t width_ = 0;
    size_t precision_ = no_precision;
    size_t field_end_ = 0;
    length_modifier length_ = length_modifier::none;
    char sign_ = '\0'; // of a number that is not negative
    char digit_ten_ = 'a';
    bool left_justified_ = false;
    bool zero_padded_ = false;
    bool alternate_form_ = false;
};

} // namespace

int lib::vsnprintf(char* buffer, size_t size, const char* format, va_list arguments)
{
    output out{buffer, size != 0 ? size - 1 : 0};
    va_list remaining; // a parameter of this type cannot be passed on by reference everywhere
    va_copy(remaining, arguments);
    while (*format != '\0') {
        if (const char next = *format++; next != '%')
            out.put(next);
        else if (!conversion{out, remaining}.run(format))
            break;
    }
    va_end(remaining);

    if (size != 0)
        buffer[out.stored()] = '\0';
    return static_cast<int>(out.length());
}

int lib::snprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = lib::vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
