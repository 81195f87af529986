#include "lib/arguments.h"

#include "lib/char_class.h"

#include <cstring>

char* skip_whitespace(char* text)
{
    while (is_white_space(*text))
        ++text;
    return text;
}

char* split_next_argument(char* text, const char*& name, const char*& value)
{
    bool drops_closing_quote = *text == '"';
    char* const start = drops_closing_quote ? text + 1 : text;

    char* end = start;
    char* equals = nullptr;
    for (bool quoted = drops_closing_quote; *end != '\0' && (quoted || !is_white_space(*end));
         ++end) {
        if (*end == '"')
            quoted = !quoted;
        else if (*end == '=' && equals == nullptr && end != start)
            equals = end;
    }

    name = start;
    value = nullptr;
    if (equals != nullptr) {
        *equals = '\0';
        value = equals + 1;
        if (*value == '"') {
            ++value;
            drops_closing_quote = true;
        }
    }
    if (drops_closing_quote && end[-1] == '"')
        end[-1] = '\0';
    if (*end != '\0')
        *end++ = '\0';
    return skip_whitespace(end);
}

bool starts_with(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool take_prefix(const char*& text, const char* prefix)
{
    if (!starts_with(text, prefix))
        return false;
    text += strlen(prefix);
    return true;
}

bool is_item(const char* position, const char* item)
{
    return take_prefix(position, item) && is_item_end(position);
}

const char* next_item(const char* position)
{
    while (!is_item_end(position))
        ++position;
    return *position == ',' ? position + 1 : position;
}

bool option_list_contains(const char* list, const char* item)
{
    for (; *list != '\0'; list = next_item(list)) {
        if (is_item(list, item))
            return true;
    }
    return false;
}
