/*
 * Checks how company and product names become the store's folder path: first the cleaning of a
 * single name, then the joining of cleaned names below a root. The tests only compare returned
 * values and create no folder.
 */
#include "platform/store/store_location.h"

#include <gtest/gtest.h>

using namespace zuvo::platform::store;

TEST(CleanFolderName, ReplacesReservedCharactersAndTrimsTheEnd) {
    struct Case {
        std::string in;
        // None when trimming leaves nothing, as for "..."; a lone "?" still gives a name, since it
        // is replaced rather than trimmed.
        std::optional<std::string> out;
    };
    const std::vector<Case> cases = {
        {"ZUVO Labs", "ZUVO Labs"},
        {"Zuvo: Labs Inc.", "Zuvo_ Labs Inc"},
        {R"(a<b>c:d"e/f\g|h?i*j)", "a_b_c_d_e_f_g_h_i_j"},
        {"Name  \t", "Name"},
        {"Name...", "Name"},
        {"Name.. ", "Name"},           // spaces first, then dots
        {"Name . ", "Name "},          // one pass each: the space before the dot stays
        {" Lead", " Lead"},            // only the end is trimmed
        {"...", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
        {"?", "_"},
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(254, 'x') + "é", std::string(254, 'x') + "é"},  // cut by characters, not bytes
        {std::string(260, 'x') + ".", std::string(255, 'x')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cleanFolderName(c.in), c.out) << "input: " << c.in;
    }
}

TEST(StoreFolder, LeavesOutAnAbsentCompanyAndFallsBackToTheExecutableName) {
    const std::filesystem::path root = "/home/u/.local/share";
    // The company is cleaned on the way: its colon becomes an underscore and its final dot goes.
    EXPECT_EQ(storeFolder(root, "Zuvo: Labs.", "ZUVO Wallet", "zuvo-wallet"), root / "Zuvo_ Labs" / "ZUVO Wallet");
    EXPECT_EQ(storeFolder(root, "", "ZUVO Wallet", "zuvo-wallet"), root / "ZUVO Wallet");
    // The product "..." cleans to none, so the executable name takes its place below the company.
    EXPECT_EQ(storeFolder(root, "Zuvo", "...", "zuvo-wallet"), root / "Zuvo" / "zuvo-wallet");
}
