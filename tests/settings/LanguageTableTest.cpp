// Language table: file choice, first definition wins, missing ids as numbers.
#include "settings/AppState.h"
#include "settings/MessageTexts.h"

#include "../platform/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace plaquet;

// Section1 is consulted before Section2 whatever their order in the file. Within a section the
// first line wins, so "again" is ignored. Ids with no text come back as their decimal number,
// negatives included.
TEST(LanguageTable, FirstDefinitionWinsAcrossSections) {
    test::TempDir dir;
    LanguageTable t;
    t.loadFile(dir.write("l.ini", "[Section2]\n7=two\n[Section1]\n7=one\n7=again\n8=eight\n"));
    EXPECT_EQ(t.text(7), "one");
    EXPECT_EQ(t.text(8), "eight");
    EXPECT_EQ(t.text(1025), "1025");
    EXPECT_EQ(t.text(-5), "-5");
}

// language 0 picks lang_chs, and 5 or -1 pick lang_other. With 1 the id is not found because no
// English file is written here. chinese is true only for 0.
TEST(LanguageTable, StartUpChoosesTheFileByLanguage) {
    test::TempDir base;
    std::filesystem::create_directories(base.file("bin"));
    std::filesystem::create_directories(base.file("Language"));
    base.write("Language/lang_chs.ini", "[Section1]\n1025=导入文件\n");
    base.write("Language/lang_other.ini", "[Section1]\n1025=Importar\n");
    struct Case {
        const char* setting;
        const char* expected;
    } cases[] = {{"0", "导入文件"}, {"1", "1025"}, {"5", "Importar"}, {"-1", "Importar"}};
    for (const auto& c : cases) {
        base.write("bin/layout_cfg.ini", std::string("[layout_set]\nlanguage=") + c.setting + "\n");
        AppState s;
        s.startUp(base.file("bin/"), base.path() + "/");
        EXPECT_EQ(s.text(1025), c.expected) << c.setting;
        EXPECT_EQ(s.chinese, std::string(c.setting) == "0");
    }
}

// The three shipped files must define equally many ids, more than ten. A sample of ids must exist
// in the Chinese and English files.
TEST(LanguageTable, ShippedFilesDefineTheSameIds) {
    std::string dir = std::string(PLAQUET_SOURCE_DIR) + "/resources/MorvanePlaquet/Language/";
    LanguageTable chs, en, other;
    chs.loadFile(dir + "lang_chs.ini");
    en.loadFile(dir + "lang_en.ini");
    other.loadFile(dir + "lang_other.ini");
    EXPECT_GT(chs.size(), 10u);
    EXPECT_EQ(chs.size(), en.size());
    EXPECT_EQ(chs.size(), other.size());
    for (int id : {1, 2, 1025, 1031, 100028, 100041}) {
        EXPECT_TRUE(chs.has(id)) << id;
        EXPECT_TRUE(en.has(id)) << id;
    }
}

namespace {

const char* const kShippedFiles[] = {"lang_chs.ini", "lang_en.ini", "lang_other.ini"};

std::string shippedFile(const char* name) {
    return std::string(PLAQUET_SOURCE_DIR) + "/resources/MorvanePlaquet/Language/" + name;
}

} // namespace

// Lines without '=' (such as section headers) and lines whose first non-blank is ';' are skipped.
// stol throws on a non-numeric key, which fails the test. emplace refuses a repeat id, and at then
// points to the first line.
TEST(LanguageTable, ShippedFilesDefineEveryIdOnce) {
    // The first definition wins, so a second one is a text nobody ever sees,
    // and usually means one id serves two meanings.
    for (const char* name : kShippedFiles) {
        std::ifstream in(shippedFile(name));
        ASSERT_TRUE(in) << name;
        std::map<long, int> firstLine;
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            size_t eq = line.find('=');
            size_t start = line.find_first_not_of(" \t");
            if (eq == std::string::npos || start == std::string::npos || line[start] == ';')
                continue;
            long id = std::stol(line.substr(start, eq - start));
            auto [at, inserted] = firstLine.emplace(id, number);
            EXPECT_TRUE(inserted) << name << ": id " << id << " on lines " << at->second << " and "
                                  << number;
        }
    }
}

// textid::kAll is taken as the list of ids the program shows, and every shipped file must define
// each one.
TEST(LanguageTable, EveryShownMessageIsInEveryFile) {
    for (const char* name : kShippedFiles) {
        LanguageTable table;
        table.loadFile(shippedFile(name));
        for (int32_t id : textid::kAll)
            EXPECT_TRUE(table.has(id)) << name << " lacks " << id;
    }
}

// Only texts count when comparing lang_other with lang_en: comments and section order do not. A
// changed or added text makes the third language differ. An empty or missing file is not offered.
// The remove before each case lets the "missing" case see no file.
TEST(LanguageTable, TheThirdLanguageIsOfferedOnceItDiffersFromEnglish) {
    test::TempDir base;
    std::filesystem::create_directories(base.file("Language"));
    const std::string folder = base.path() + "/";
    base.write("Language/lang_en.ini", "[Section1]\n1025=Import\n[Section2]\n100017=Page\n");
    struct Case {
        const char* what;
        const char* other; // nullptr: no file
        bool offered;
    } cases[] = {
        {"a copy, its own header", "; a copy\n[Section2]\n100017=Page\n[Section1]\n1025=Import\n",
         false},
        {"translated", "[Section1]\n1025=Importar\n[Section2]\n100017=Página\n", true},
        {"one text more", "[Section1]\n1025=Import\n1026=Export\n[Section2]\n100017=Page\n", true},
        {"empty", "", false},
        {"missing", nullptr, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(base.file("Language/lang_other.ini"));
        if (c.other)
            base.write("Language/lang_other.ini", c.other);
        EXPECT_EQ(LanguageTable::thirdLanguageDiffers(folder), c.offered) << c.what;
    }
    // As shipped, the third file is English until someone translates it.
    EXPECT_FALSE(LanguageTable::thirdLanguageDiffers(std::string(PLAQUET_SOURCE_DIR) +
                                                     "/resources/MorvanePlaquet/"));
}
