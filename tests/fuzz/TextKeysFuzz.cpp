// The language texts: "scripts\languages.txt", "scripts\languages.bin" and the
// chosen language's key file, read as the text manager's constructor reads
// them at start-up. The first byte chooses which of the three the rest of the
// input replaces; the other two are the sample folder's.
#include "tests/fuzz/FuzzTarget.h"

#include "core/base/TextMgr.h"
#include "platform/os/Os.h"
#include "tests/TestSupport.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kFiles[] = {"scripts\\languages.txt", "scripts\\lockit\\text_keys.txt", "scripts\\languages.bin"};
constexpr int kFileCount = 3;

// The sample folder's three files, kept to put back after each input.
const std::string& Original(int file)
{
    static std::string originals[kFileCount];
    static bool read = false;
    if (!read) {
        for (int i = 0; i < kFileCount; ++i)
            originals[i] = testsupport::ReadWholeFile(plat::NativePath(kFiles[i]));
        read = true;
    }
    return originals[file];
}

void Restore(int file)
{
    const std::string& bytes = Original(file);
    fuzz::WriteGameFile(kFiles[file], reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

} // namespace

FUZZ_TARGET(text_keys)(const uint8_t* data, size_t size)
{
    const int file = size > 0 ? data[0] % kFileCount : 0;
    for (int i = 0; i < kFileCount; ++i)
        Original(i);
    if (size > 0) {
        ++data;
        --size;
    }
    fuzz::WriteGameFile(kFiles[file], data, size);
    {
        ETextMgr texts;
        // The table and the choice stay within their bounds, every stored
        // word and key is terminated, and a key fits its limit.
        FUZZ_CHECK(texts.LanguageCount() >= 0 && texts.LanguageCount() <= MAX_LANGUAGES);
        FUZZ_CHECK(texts.LanguageCount() == 0 ? texts.SelectedLanguage() == 0
                                              : texts.SelectedLanguage() < static_cast<uint32_t>(texts.LanguageCount()));
        for (int l = 0; l < texts.LanguageCount(); ++l)
            for (int w = 0; w < LANGUAGE_WORDS; ++w)
                FUZZ_CHECK(fuzz::IsTerminated(texts.LanguageWord(l, w), LANGUAGE_WORD_CHARS));
        for (const strTextKey* key = texts.FirstKey(); key; key = key->next) {
            FUZZ_CHECK(key->key && key->text && key->key[0] == '>');
            FUZZ_CHECK(std::strlen(key->key) <= static_cast<size_t>(TEXT_KEY_CHARS));
            FUZZ_CHECK(texts.FindKey(key->key) != nullptr);
        }
        // Expanding keys never writes past the buffer it is given.
        for (size_t capacity : {size_t(1), size_t(16), size_t(257)}) {
            char line[257] = ">GameName >MI03 = >Lt03";
            line[capacity - 1] = 0;
            texts.ExpandKeys(line, capacity);
            FUZZ_CHECK(fuzz::IsTerminated(line, capacity));
        }
        texts.GetText(">GameName");
    }
    Restore(file);
    // The manager writes the chosen index back.
    Restore(2);
}
