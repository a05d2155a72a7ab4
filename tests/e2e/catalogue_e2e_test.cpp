// The catalogue as a person sees it: the built varnolix-tool writes it, and
// headless Chromium, driven by chromedriver over its WebDriver HTTP API,
// opens index.html from the file system, counts the cards shown, types into
// the search box, and opens a work's page.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "repair/data_set_builder.h"
#include "support/e2e_helpers.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace varnolix {
namespace {

using testing::DataSetBuilder;
using testing::RunShell;
using testing::RunToolBinary;
using testing::TempDir;
using testing::WritePicture;
using testing::WriteText;
using testing::WriteTruncatedJpeg;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The JSON string that starts at text[pos] (its opening quote), unescaped.
std::string ReadJsonString(const std::string& text, std::size_t pos) {
  std::string out;
  // Stops at the first quote that is not escaped: an escape is consumed together with its
  // backslash, so \" never ends the string. Without a closing quote the rest of the text is taken.
  for (std::size_t i = pos + 1; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    const char e = text[++i];
    if (e == 'n')
      out += '\n';
    else if (e == 't')
      out += '\t';
    else if (e == 'u') {
      // Here i is on the u, so the digits are at i + 1 to i + 4. Adding 4 leaves i on the last
      // digit and the loop's own step moves past it.
      const unsigned code = static_cast<unsigned>(std::stoul(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
      // The code point is written as one, two or three bytes of UTF-8. U+00C9 takes the second
      // branch: 0xC0 | 3 is C3 and 0x80 | 9 is 89, the pair expected below for the accented title.
      if (code < 0x80) {
        out += static_cast<char>(code);
      } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
      }
    } else {
      out += e;
    }
  }
  return out;
}

// The text after "key": in a response: a string unescaped, else the bare
// value up to the next comma or brace.
std::optional<std::string> JsonValue(const std::string& response, const std::string& key) {
  // A text search, not a parse: the first occurrence of the key wins, at whatever depth it stands,
  // and the colon must follow the key's closing quote directly.
  const std::string marker = "\"" + key + "\":";
  std::size_t at = response.find(marker);
  if (at == std::string::npos) return std::nullopt;
  at += marker.size();
  while (at < response.size() && response[at] == ' ') ++at;
  if (at < response.size() && response[at] == '"') return ReadJsonString(response, at);
  // With neither character left, end is npos and substr takes the remainder. An object is cut at
  // its first comma or brace, so a WebDriver error yields a fragment such as {"error":"javascript
  // error", which no expected value equals.
  const std::size_t end = response.find_first_of(",}", at);
  return response.substr(at, end - at);
}

// Binding to port 0 lets the kernel choose an unused loopback port, which getsockname then reads
// back. The socket is closed so that chromedriver can bind the port itself. Returns 0 if either
// call fails.
int FreePort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(s);
  return port;
}

// Tries the names in order up to the null pointer that must end the array, and returns what the
// shell resolves the first known one to, or an empty string. The constructor needs this path
// because execl does not search PATH.
std::string Found(const char* const* names) {
  for (; *names; ++names) {
    const testing::CommandOutput which = RunShell(std::string("command -v ") + *names);
    if (which.status == 0) {
      std::string path = which.text;
      while (!path.empty() && (path.back() == '\n' || path.back() == ' ')) path.pop_back();
      return path;
    }
  }
  return "";
}

// chromedriver on a port of its own, with one headless Chromium session;
// both end with the object.
class Browser {
 public:
  Browser(const std::string& driver, const std::string& chromium, const fs::path& work)
      : work_(work) {
    port_ = FreePort();
    pid_ = ::fork();
    // In the child, execl returns only on failure. _exit then ends the copy without running the
    // test process's exit handlers or flushing its inherited buffers.
    if (pid_ == 0) {
      const std::string portArg = "--port=" + std::to_string(port_);
      ::execl(driver.c_str(), driver.c_str(), portArg.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Polls up to 100 times, 100 ms apart, so about ten seconds if each request fails at once.
    // Running out is not reported here: the session request then gets no id and Started() is
    // false.
    for (int i = 0; i < 100 && !Ready(); ++i) std::this_thread::sleep_for(100ms);
    // The profile lies in the work directory, so the run neither reads nor changes a user's own
    // Chromium profile.
    const std::string capabilities =
        "{\"capabilities\":{\"alwaysMatch\":{\"browserName\":\"chrome\",\"goog:chromeOptions\":{"
        "\"binary\":" +
        JsonString(chromium) +
        ",\"args\":[\"--headless=new\",\"--no-sandbox\",\"--disable-gpu\","
        "\"--disable-dev-shm-usage\",\"--window-size=1200,900\",\"--user-data-dir=" +
        (work_ / "profile").string() + "\"]}}}}";
    const std::string response = Post("/session", capabilities);
    session_ = JsonValue(response, "sessionId").value_or("");
    startError_ = session_.empty() ? response : "";
  }
  // A copy would delete the same session and signal the same process a second time.
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;
  ~Browser() {
    // The session goes first, while chromedriver still runs to close Chromium. Only then is the
    // driver stopped, and waitpid reaps it.
    if (!session_.empty()) Request("DELETE", "/session/" + session_, "");
    // After a failed fork pid_ is -1, and kill with -1 would signal every process the user may
    // signal.
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Started() const { return !session_.empty(); }
  const std::string& StartError() const { return startError_; }

  void Open(const fs::path& file) {
    Post(Path("/url"), "{\"url\":" + JsonString("file://" + file.string()) + "}");
  }
  // The script's result as the response gives it (a string unescaped).
  std::string Run(const std::string& script) {
    // WebDriver runs the script as a function body, so it must use return to give a result. A
    // response without a value becomes a text that fails the comparison and shows the response.
    const std::string response =
        Post(Path("/execute/sync"), "{\"script\":" + JsonString(script) + ",\"args\":[]}");
    return JsonValue(response, "value").value_or("(no value: " + response + ")");
  }
  // Keys typed into the element the CSS selector finds.
  void Type(const std::string& selector, const std::string& text) {
    // Two requests: the first turns the selector into an element reference, the second sends keys
    // to it. Keys are added to what the field already holds. The ASSERT leaves only this method,
    // so the calling test goes on.
    const std::string found = Post(
        Path("/element"), "{\"using\":\"css selector\",\"value\":" + JsonString(selector) + "}");
    // This fixed key is the WebDriver standard's name for an element reference.
    const std::string element =
        JsonValue(found, "element-6066-11e4-a52e-4f735466cecf").value_or("");
    ASSERT_FALSE(element.empty()) << found;
    Post(Path("/element/" + element + "/value"), "{\"text\":" + JsonString(text) + "}");
  }
  // The text of an open alert, or nothing when none is open.
  std::optional<std::string> AlertText() {
    const std::string response = Request("GET", Path("/alert/text"), "");
    // Only this explicit error counts as no alert. An empty response, as from a driver that has
    // died, comes back as an empty string, which is not equal to nullopt and so fails the test.
    if (response.find("no such alert") != std::string::npos) return std::nullopt;
    return JsonValue(response, "value").value_or(response);
  }

 private:
  std::string Path(const std::string& rest) const { return "/session/" + session_ + rest; }
  bool Ready() { return Request("GET", "/status", "").find("\"ready\":true") != std::string::npos; }
  std::string Post(const std::string& path, const std::string& body) {
    return Request("POST", path, body);
  }
  std::string Request(const std::string& method, const std::string& path, const std::string& body) {
    const fs::path bodyFile = work_ / "request.json";
    // The body goes through a file because scripts contain single quotes, which would end the
    // shell's quoting. Each request overwrites the file, and only POST sends it.
    WriteText(bodyFile, body.empty() ? "{}" : body);
    std::string command = "curl -s -m 60 -X " + method + " -H 'Content-Type: application/json' ";
    if (method == "POST") command += "--data-binary @'" + bodyFile.string() + "' ";
    command += "'http://127.0.0.1:" + std::to_string(port_) + path + "'";
    return RunShell(command).text;
  }

  fs::path work_;
  int port_ = 0;
  pid_t pid_ = -1;
  // Empty means that no session was made; Started() and the destructor both go by this.
  std::string session_;
  std::string startError_;
};

DataSetBuilder::Slide Typed(const std::string& title, const std::string& date,
                            const std::string& keyWords) {
  DataSetBuilder::Slide s;
  s.title = title;
  s.dateCreated = date;
  s.keyWords = keyWords;
  return s;
}

// offsetParent is null for an element that is not displayed, so cards hidden by the filter are in
// the page but not counted.
constexpr const char* kCountShown =
    "return Array.from(document.querySelectorAll('.card'))"
    ".filter(function (c) { return c.offsetParent !== null; }).length.toString();";

TEST(CatalogueEndToEnd, TheBrowserShowsTheCardsFiltersThemAsOneTypesAndOpensAWork) {
  static const char* const kDrivers[] = {"chromedriver", nullptr};
  static const char* const kBrowsers[] = {"chromium", "chromium-browser", "google-chrome", nullptr};
  const std::string driver = Found(kDrivers);
  const std::string chromium = Found(kBrowsers);
  if (driver.empty() || chromium.empty()) {
    // With CI set, a missing browser fails the test, so it cannot go unnoticed there; elsewhere
    // the test is skipped.
    if (std::getenv("CI") != nullptr)
      FAIL() << "chromium and chromedriver are needed (scripts/deps.sh installs them)";
    GTEST_SKIP() << "chromium or chromedriver is not installed: the catalogue is not opened in a "
                    "browser (scripts/test installs them)";
  }

  // Declared before browser and so destroyed after it: the destructor's last request still writes
  // its file into this directory.
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data / "images");
  {
    DataSetBuilder b(data);
    // The only work with a history, which is why "gallery" and the "out" filter below each leave
    // one card.
    const auto light = b.AddSlide(Typed("WINTER LIGHT", "03/91", "SNOW, RIVER"));
    b.AddHistory(light, 2, "04/15/26", "CITY GALLERY", "SPRING SHOW");
    // The hex escape ends at the T, which is not a hex digit.
    b.AddSlide(Typed("\x90TRETAT CLIFFS", "04/92", "SEA"));  // code page 437 É
    b.AddSlide(Typed("<script>alert(1)</script>", "05/93", "<B>"));
    b.AddSlide(Typed("STILL LIFE WITH PEARS", "06/94", "FRUIT"));
    b.AddSlide(Typed("WINTER BARN", "07/95", "SNOW"));
  }
  // Work 1 gets two pictures and work 2 one, matched by the number in the file name. The files for
  // works 4 and 5 cannot be read, so three pictures are kept, two cards show one and three show a
  // placeholder.
  WritePicture(data / "images" / "00001 winter light.jpg", 800, 600, 180, 120, 60);
  WritePicture(data / "images" / "00001 detail.png", 300, 300, 40, 90, 160);
  WritePicture(data / "images" / "92-00002-CR.jpg", 600, 400, 30, 60, 150, 6);
  WriteTruncatedJpeg(data / "images" / "00004.jpg", 600, 400);
  WriteText(data / "images" / "00005.png", "not a picture");

  // The space in the name also tries the tool's output path and the file URLs.
  const fs::path site = dir / "site dir";
  const testing::CommandOutput made =
      RunToolBinary("catalogue --dir '" + data.string() + "' --out '" + site.string() + "'");
  EXPECT_EQ(made.status, 1) << made.text;  // the two damaged pictures
  EXPECT_NE(made.text.find("catalogue: 5 works and 3 pictures"), std::string::npos) << made.text;
  EXPECT_NE(made.text.find("left out: 00004.jpg"), std::string::npos) << made.text;
  EXPECT_NE(made.text.find("left out: 00005.png"), std::string::npos) << made.text;

  Browser browser(driver, chromium, dir.path());
  ASSERT_TRUE(browser.Started()) << browser.StartError();
  browser.Open(site / "index.html");
  EXPECT_EQ(browser.Run(kCountShown), "5");
  // The pictures of the cards are thumbnails the browser could read.
  EXPECT_EQ(browser.Run("return Array.from(document.querySelectorAll('.card img'))"
                        ".map(function (i) { i.loading = 'eager'; return i.alt; }).join('|');"),
            "WINTER LIGHT|\xC3\x89TRETAT CLIFFS");
  // Setting loading to eager above starts the images that were waiting to be scrolled into view;
  // this gives them time to load.
  std::this_thread::sleep_for(500ms);
  // complete is also true for an image that failed to load, so the width is checked too.
  EXPECT_EQ(browser.Run("return Array.from(document.querySelectorAll('.card img'))"
                        ".filter(function (i) { return i.complete && i.naturalWidth > 0; })"
                        ".length.toString();"),
            "2");
  EXPECT_EQ(browser.Run("return document.querySelectorAll('.placeholder').length.toString();"),
            "3");
  // The hostile title is text on the card, never run.
  EXPECT_EQ(browser.AlertText(), std::nullopt);
  EXPECT_NE(browser.Run("return document.body.innerText;").find("<script>alert(1)</script>"),
            std::string::npos);
  // The page's only scripts are the works' data and the catalogue's own.
  EXPECT_EQ(browser.Run("return Array.from(document.scripts)"
                        ".map(function (s) { return s.id || s.getAttribute('src'); }).join(',');"),
            "works,catalogue.js");

  // Each word narrows: "win" begins WINTER twice, "winter l" only one.
  browser.Type("#search", "win");
  EXPECT_EQ(browser.Run(kCountShown), "2");
  // Added to "win", this makes "winter l". WINTER BARN has no word that begins with L, and STILL
  // LIFE WITH PEARS has no WINTER.
  browser.Type("#search", "ter l");
  EXPECT_EQ(browser.Run(kCountShown), "1");
  EXPECT_EQ(browser.Run("return document.getElementById('shown').textContent;"), "1");
  // Accents and case ignored; a history's place found.
  browser.Run(
      "var s = document.getElementById('search'); s.value = '';"
      "s.dispatchEvent(new Event('input')); return '';");
  // All five again shows that the field was cleared; otherwise the next keys would be added to
  // "winter l".
  EXPECT_EQ(browser.Run(kCountShown), "5");
  browser.Type("#search", "etre");
  EXPECT_EQ(browser.Run(kCountShown), "1");
  EXPECT_NE(browser.Run("return document.querySelector('.card:not([hidden]) h2').innerText;")
                .find("TRETAT"),
            std::string::npos);
  // Setting value from a script fires no event, so the input event is sent by hand to make the
  // page filter again.
  browser.Run(
      "var s = document.getElementById('search'); s.value = 'gallery';"
      "s.dispatchEvent(new Event('input')); return '';");
  EXPECT_EQ(browser.Run(kCountShown), "1");
  // The search is emptied first, so the count comes from the "where" choice alone.
  browser.Run(
      "var s = document.getElementById('search'); s.value = '';"
      "s.dispatchEvent(new Event('input'));"
      "var w = document.getElementById('where'); w.value = 'out';"
      "w.dispatchEvent(new Event('change')); return '';");
  EXPECT_EQ(browser.Run(kCountShown), "1");

  // The work's page: its picture, the other one, its fields and history.
  browser.Open(site / "works" / "91-00001-CR.html");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(browser.Run("var i = document.querySelector('figure.large img');"
                        "return (i && i.complete && i.naturalWidth > 0) ? 'shown' : 'missing';"),
            "shown");
  // The other picture is the detail, the second file of work 1.
  EXPECT_EQ(browser.Run("return document.querySelectorAll('.others img').length.toString();"), "1");
  const std::string text = browser.Run("return document.body.innerText;");
  EXPECT_NE(text.find("WINTER LIGHT"), std::string::npos) << text;
  EXPECT_NE(text.find("SNOW, RIVER"), std::string::npos) << text;
  // The history was entered as 04/15/26; the page shows the year in full.
  EXPECT_NE(text.find("04/15/2026"), std::string::npos) << text;
  EXPECT_NE(text.find("CITY GALLERY"), std::string::npos) << text;
  EXPECT_NE(text.find("SPRING SHOW"), std::string::npos) << text;
  EXPECT_NE(text.find("out at CITY GALLERY since 04/15/2026"), std::string::npos) << text;
  EXPECT_EQ(browser.Run("return document.querySelector('a[rel=next]').getAttribute('href');"),
            "../works/92-00002-CR.html");
  // The hostile work's page shows its title as text too.
  browser.Open(site / "works" / "93-00003-CR.html");
  EXPECT_EQ(browser.AlertText(), std::nullopt);
  // textContent is the heading's text with no markup, so the tags appear here only if the page
  // escaped them.
  EXPECT_EQ(browser.Run("return document.querySelector('h1').textContent;"),
            "<script>alert(1)</script>");
}

}  // namespace
}  // namespace varnolix
