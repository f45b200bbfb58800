/*
 * Keeps the texts of one language in a linked list and puts them in place of their keys inside
 * script lines. The constructor reads the language table, restores the saved index and passes it
 * to LoadLanguage, which empties the list, writes the index back and feeds the key file line by
 * line to AddOrReplace. FindKey walks the list from its head, and both GetText and ExpandKeys rest
 * on it. ReadLanguages has to run before LoadLanguage, because the index is clamped against the
 * count it leaves.
 */
#include "core/base/TextMgr.h"

#include "core/base/FileUtil.h"
#include "core/base/Log.h"
#include "core/base/ScriptLine.h"
#include "core/base/TextCase.h"
#include "platform/os/Os.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr char kLanguageList[] = "scripts\\languages.txt";
constexpr char kLanguageIndex[] = "scripts\\languages.bin";
constexpr char kDefaultKeyFile[] = "lockit\\text_keys.txt";
constexpr char kEmptyText[] = "";
constexpr unsigned char kRightSingleQuote = 146;   // Windows code pages

// The caller owns the copy and must release it with delete[], as Clear and AddOrReplace do. A null
// text is not accepted, since its length is taken at once.
char* CopyText(const char* text)
{
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

// Zero counts as an end, so the key loops stop at the terminator without a test of their own.
bool EndsKey(char c) { return c == 0 || c == ' ' || c == '\t' || c == '='; }

// The test for zero is needed because strchr also finds the terminator of its set; without it a
// blank at the very end of a text would be removed.
bool IsPunctuation(char c) { return c != 0 && std::strchr("?!.,;:", c) != nullptr; }

// The text of a key line as stored: byte 146 becomes the ASCII apostrophe,
// and a blank directly in front of ? ! . , ; : is removed (one per mark).
void PrepareText(char* text)
{
    for (char* p = text; *p; ++p) {
        if (static_cast<unsigned char>(*p) == kRightSingleQuote)
            *p = '\'';
    }
    // The index stays put after a removal and then stands on the mark. With two blanks before a
    // mark the first is already passed, so "a  !" becomes "a !".
    for (size_t i = 0; text[i];) {
        if (text[i] == ' ' && IsPunctuation(text[i + 1]))
            std::memmove(text + i, text + i + 1, std::strlen(text + i + 1) + 1);
        else
            ++i;
    }
}

void WriteLanguageIndex(uint32_t index)
{
    FILE* file = plat::OpenFile(kLanguageIndex, "wb");
    if (!file)
        return;
    // Lowest byte first whatever the machine's own order, matching how the constructor puts the
    // number together: 258 is stored as 2, 1, 0, 0.
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(index), static_cast<unsigned char>(index >> 8),
        static_cast<unsigned char>(index >> 16), static_cast<unsigned char>(index >> 24)};
    std::fwrite(bytes, 1, sizeof(bytes), file);
    std::fclose(file);
}

} // namespace

ETextMgr::ETextMgr()
{
    std::memset(m_Languages, 0, sizeof(m_Languages));
    BuildCaseTables();
    ReadLanguages();

    // Stays 0 when the index file is absent or holds fewer than four bytes.
    m_SelectedLanguage = 0;
    if (FILE* file = plat::OpenFile(kLanguageIndex, "rb")) {
        unsigned char bytes[4];
        if (std::fread(bytes, 1, sizeof(bytes), file) == sizeof(bytes)) {
            m_SelectedLanguage = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
        }
        std::fclose(file);
    }
    // The list may be shorter than when the index was saved: with three languages a stored 7
    // becomes 2.
    if (m_SelectedLanguage >= static_cast<uint32_t>(m_LanguageCount))
        m_SelectedLanguage = m_LanguageCount > 0 ? static_cast<uint32_t>(m_LanguageCount - 1) : 0;
    LoadLanguage(m_SelectedLanguage);
}

ETextMgr::~ETextMgr()
{
    Clear();
}

// The count drops to zero first, so a list that cannot be opened leaves no languages and
// LoadLanguage takes the default key file. Texts already loaded are not touched here; only the
// selected index is brought back into range.
void ETextMgr::ReadLanguages()
{
    m_LanguageCount = 0;
    CScriptFile file;
    if (file.Open(kLanguageList)) {
        char line[SCRIPT_LINE_CHARS + 1];
        while (!file.AtEnd()) {
            // No keys are loaded yet, so keys in the list stay as written.
            file.ReadLine(line, SCRIPT_LINE_CHARS, *this);
            if (line[0] == 0 || line[0] == '/')
                continue;
            if (m_LanguageCount >= MAX_LANGUAGES) {
                LogStr2("MAX_LANGUAGES reached, language ignored: ", line);
                continue;
            }
            for (int word = 0; word < LANGUAGE_WORDS; ++word) {
                std::snprintf(m_Languages[m_LanguageCount][word], LANGUAGE_WORD_CHARS, "%s",
                              GetToken(line, word));
            }
            ++m_LanguageCount;
        }
    }
    if (m_LanguageCount == 0)
        m_SelectedLanguage = 0;
    else if (m_SelectedLanguage >= static_cast<uint32_t>(m_LanguageCount))
        m_SelectedLanguage = static_cast<uint32_t>(m_LanguageCount - 1);
}

// The old texts are freed before anything else, so pointers obtained earlier from GetText or
// FindKey are invalid after this call.
void ETextMgr::LoadLanguage(uint32_t index)
{
    Clear();

    // An index beyond the list would read past the table: take the last language.
    if (m_LanguageCount > 0 && index >= static_cast<uint32_t>(m_LanguageCount))
        index = static_cast<uint32_t>(m_LanguageCount - 1);
    m_SelectedLanguage = index;
    const char* keyFile = kDefaultKeyFile;
    if (m_LanguageCount == 0)
        m_SelectedLanguage = 0;
    else
        keyFile = m_Languages[m_SelectedLanguage][0];

    WriteLanguageIndex(m_SelectedLanguage);
    plat::RemoveFile("!labels.txt");

    // "scripts\" takes 8 characters and a file name at most 255, so with the terminator 264 of the
    // 272 bytes are used.
    char path[LANGUAGE_WORD_CHARS + 16];
    std::snprintf(path, sizeof(path), "scripts\\%s", keyFile);
    CScriptFile file;
    // The list is already empty here, so after a failure GetText gives "" for every key and
    // ExpandKeys leaves texts as written.
    if (!file.Open(path)) {
        AppendLineToFile(nullptr, "CANNOT READ LANGUAGE FILE, CHECK SCRIPTS\\LANGUAGES.TXT");
        m_SelectedLanguage = 0;
        return;
    }

    char line[RAW_LINE_CHARS + 1];
    char key[TEXT_KEY_CHARS + 1];
    char text[SCRIPT_TOKEN_BUFFER];
    while (!file.AtEnd()) {
        file.ReadRawLine(line);
        if (line[0] != '>')
            continue;
        size_t n = 0;
        // The leading '>' is copied too and is part of the stored key, so lookups must pass it as
        // well.
        while (n < static_cast<size_t>(TEXT_KEY_CHARS) && !EndsKey(line[n])) {
            key[n] = line[n];
            ++n;
        }
        key[n] = 0;
        if (line[n] == '=')
            line[n] = ' ';   // so that the rest of the line starts after it

        const char* rest = GetLineRest(line);
        // In ">Exit = Quit" the blank ends the key, so the '=' can still head the rest and is
        // skipped here. The blank after it is dropped by AddOrReplace when the key is new.
        if (*rest == '=')
            ++rest;
        std::snprintf(text, sizeof(text), "%s", rest);
        PrepareText(text);
        AddOrReplace(key, text);
    }
}

// Keeps keys unique, ignoring the case of A-Z. `text` must not point into the list, since a
// replaced node's text is freed before the new copy is taken.
void ETextMgr::AddOrReplace(const char* key, char* text)
{
    for (strTextKey* node = m_pHead; node; node = node->next) {
        if (StrCmpNoCase(node->key, key) == 0) {
            // A later line wins. Its text is kept exactly as prepared: unlike
            // a new key's, a leading blank stays (as the game always did).
            delete[] node->text;
            node->text = CopyText(text);
            return;
        }
    }
    strTextKey* node = new strTextKey;
    node->key = CopyText(key);
    node->text = CopyText(text[0] == ' ' ? text + 1 : text);
    node->previous = nullptr;
    node->next = m_pHead;
    if (m_pHead)
        m_pHead->previous = node;
    m_pHead = node;
}

strTextKey* ETextMgr::FindKey(const char* key) const
{
    if (!key)
        return nullptr;
    for (strTextKey* node = m_pHead; node; node = node->next) {
        if (StrCmpNoCase(node->key, key) == 0)
            return node;
    }
    return nullptr;
}

// The pointer belongs to the list: it must not be freed, and it ends with the next load or Clear.
const char* ETextMgr::GetText(const char* key) const
{
    const strTextKey* node = FindKey(key);
    return node ? node->text : kEmptyText;
}

void ETextMgr::ExpandKeys(char* text, size_t capacity) const
{
    if (!text || capacity == 0)
        return;
    if (!std::strchr(text, '>'))
        return;   // nothing to replace: the common case of a script line

    // The result is built apart and cut so that it always fits the caller's
    // buffer with its terminator.
    const size_t limit = capacity - 1;
    thread_local std::string out;
    out.clear();

    const char* p = text;
    // The size test also keeps limit - out.size() below from wrapping around.
    while (*p && out.size() < limit) {
        if (*p != '>') {
            out.push_back(*p++);
            continue;
        }
        char key[EXPAND_KEY_CHARS + 1];
        size_t n = 0;
        const char* end = p;
        // Only a blank, tab, '=' or the end closes a key, so ">Exit." is looked up with its full
        // stop. A key longer than 127 characters is looked up by its first 127.
        while (n < static_cast<size_t>(EXPAND_KEY_CHARS) && !EndsKey(*end))
            key[n++] = *end++;
        key[n] = 0;

        const strTextKey* node = FindKey(key);
        if (!node) {
            out.push_back('>');   // unknown key: stays as written
            ++p;
            continue;
        }
        // Replacement texts are not scanned again.
        out.append(node->text, std::min(std::strlen(node->text), limit - out.size()));
        // The key reached the end of the text; stepping past `end` would read beyond the
        // terminator.
        if (*end == 0)
            break;
        if (out.size() < limit)
            out.push_back(*end);   // the blank, tab or '=' that ended the key
        p = end + 1;
    }
    std::memcpy(text, out.data(), out.size());
    text[out.size()] = 0;
}

// The successor is read before its node is deleted. Resetting the head lets the list be filled
// again and makes a second call do nothing.
void ETextMgr::Clear()
{
    strTextKey* node = m_pHead;
    while (node) {
        strTextKey* next = node->next;
        delete[] node->key;
        delete[] node->text;
        delete node;
        node = next;
    }
    m_pHead = nullptr;
}

const char* ETextMgr::LanguageWord(int language, int word) const
{
    // Checked against the languages read, not the table size, so unused rows give "" too.
    if (language < 0 || language >= m_LanguageCount || word < 0 || word >= LANGUAGE_WORDS)
        return kEmptyText;
    return m_Languages[language][word];
}
