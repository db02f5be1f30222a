// SPDX-License-Identifier: MIT
// Linked into every test program: the journals of copy runs and the trash that replaced files go
// to are in a temporary folder of the program's own, removed when it ends, never in the home
// folder of whoever runs the tests. A test may still point them elsewhere.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class TestHome {
public:
    TestHome() {
        std::string pattern =
            std::filesystem::temp_directory_path().string() + "/tallowick-test-home-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort(); // a test must not fall back on the real home folder
        }
        m_path = pattern;
        setenv("XDG_STATE_HOME", (m_path + "/state").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_path + "/data").c_str(), 1);
    }
    ~TestHome() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

private:
    std::string m_path;
};

const TestHome g_testHome;

} // namespace
