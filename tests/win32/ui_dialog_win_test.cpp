// The dialog framework on real windows: dispatch, defaults of Enter, Escape and close,
// data exchange, subclassed control wrappers, and the message box.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/message_box.h"

namespace qlx::ui {
namespace {

constexpr int kEdit = 100;
constexpr int kButton = 101;
constexpr int kStatic = 102;
// The range from WM_APP up is the application's own; dialogs already use messages from WM_USER for
// themselves.
constexpr UINT kPing = WM_APP + 5;
constexpr UINT kKey = WM_APP + 6;  // wParam: control id, lParam: virtual key

// A dialog template in memory: an edit, a push button and a static text.
class TemplateBuilder {
public:
    TemplateBuilder() {
        DLGTEMPLATE head{};
        head.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_MODALFRAME;
        // Must equal the number of item calls below, as the dialog manager reads that many items.
        head.cdit = 3;
        head.cx = 200;
        head.cy = 80;
        raw(&head, sizeof head);
        words({0, 0});  // no menu, default class
        // The style has no DS_SETFONT, so no font fields follow the title and the items come next.
        text(L"framework test");
        item(kEdit, 0x0081, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 120, 14);
        item(kButton, 0x0080, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 30, 60, 14, L"Button");
        item(kStatic, 0x0082, WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 50, 120, 10, L"Static");
    }
    // Points into the vector, so the builder has to outlive the use of the template; the tests
    // declare it before the dialog.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    // Copies whole words. Both template structures are packed to 18 bytes, which makes 9 words; an
    // odd last byte would be dropped.
    void raw(const void* p, size_t bytes) {
        const auto* w = static_cast<const WORD*>(p);
        m_words.insert(m_words.end(), w, w + bytes / sizeof(WORD));
    }
    void words(std::initializer_list<WORD> list) { m_words.insert(m_words.end(), list); }
    // An empty string becomes a lone zero word, which is how the edit gets its empty title.
    void text(const wchar_t* s) {
        for (; *s; ++s) m_words.push_back(static_cast<WORD>(*s));
        m_words.push_back(0);
    }
    void item(int id, WORD atom, DWORD style, short x, short y, short cx, short cy, const wchar_t* title = L"") {
        // The first item starts at word 26 (9 for the header, 2 for menu and class, 15 for the
        // title) and needs no filler. It takes 9 + 2 + 1 + 1 = 13 words and ends at 39, so one
        // filler puts the button at 40.
        if (m_words.size() % 2) m_words.push_back(0);  // DWORD alignment
        DLGITEMTEMPLATE it{};
        it.style = style;
        it.x = x;
        it.y = y;
        it.cx = cx;
        it.cy = cy;
        it.id = static_cast<WORD>(id);
        raw(&it, sizeof it);
        // 0xFFFF says that the atom of a system class follows in place of a class name.
        words({0xFFFF, atom});
        text(title);
        words({0});  // no creation data
    }
    std::vector<WORD> m_words;
};

// A wrapper that sees its control's messages before the control does.
class WatchedButton : public Button {
public:
    // Not reset between runs of the dialog, so the counts add up.
    int mouseMoves = 0;

protected:
    std::span<const MessageEntry> messageTable() const override {
        // Static, because the returned span still refers to it after the call.
        static constexpr MessageEntry kTable[] = {
            onMouseMove<&WatchedButton::OnMouseMove>(),
            onMessage<WM_GETTEXTLENGTH, &WatchedButton::OnTextLength>(),
        };
        return kTable;
    }
    // Counts the move and still passes it on, so the button behaves as it would without the
    // wrapper.
    void OnMouseMove(UINT, POINT) {
        ++mouseMoves;
        callDefault();
    }
    // The control's own answer, changed so that the test can see both ran.
    LRESULT OnTextLength(WPARAM, LPARAM) { return callDefault() + 1000; }
};

// A test sets script, calls DoModal and reads the recorded fields after it returns. The script
// runs inside DoModal and has to end the dialog or post something that does, or DoModal would not
// return.
class TestDialog : public Dialog {
public:
    explicit TestDialog(const DLGTEMPLATE* t) : Dialog(t) {}

    std::wstring name;
    WatchedButton button;
    int clicks = 0;
    std::vector<UINT> sysCommands;
    std::vector<bool> keyFocus;  // whether the control had the focus when its key went to the dialog manager
    std::function<void(TestDialog&)> script;  // runs at the end of initialisation

    HWND window() const { return m_hwnd; }

protected:
    std::span<const MessageEntry> messageTable() const override {
        static constexpr MessageEntry kTable[] = {
            onClicked<&TestDialog::OnButton>(kButton), onMessage<kPing, &TestDialog::OnPing>(),
            onCtlColor<&TestDialog::OnCtlColor>(),     onSysCommand<&TestDialog::OnSysCommand>(),
            onMessage<kKey, &TestDialog::OnKey>(),
        };
        return kTable;
    }
    // Serves both directions: name goes into the edit at the start and is read back on OK, but not
    // on Cancel.
    void DoDataExchange(DataExchange& dx) override {
        bindControl(dx, kButton, button);
        exchangeText(dx, kEdit, name);
    }
    BOOL OnInitDialog() override {
        // Comes before the script, which expects to find the edit filled and the button bound.
        Dialog::OnInitDialog();
        if (script) script(*this);
        return TRUE;
    }
    void OnButton() { ++clicks; }
    // A key typed into a control, through the dialog manager as the modal loop hands it on. Focus
    // and key in one step: other programs' windows on the same desktop cannot come in between.
    // The focus moves as Tab moves it, so a push button that gets it becomes the default one.
    LRESULT OnKey(WPARAM id, LPARAM key) {
        HWND control = item(static_cast<int>(id));
        // TRUE in lParam says that wParam is a window handle and not a direction.
        SendMessageW(m_hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
        // Recorded before the key goes out, since the key may end the dialog.
        keyFocus.push_back(GetFocus() == control);
        MSG down{control, WM_KEYDOWN, static_cast<WPARAM>(key), 1, 0, {}};
        // The dialog manager turns Escape into IDCANCEL and Enter into a command of the default
        // button, or into IDOK when there is none, as with the focus in the edit here.
        IsDialogMessageW(m_hwnd, &down);
        return 0;
    }
    // The answer differs from the argument, so an echoed or lost result would show.
    LRESULT OnPing(WPARAM w, LPARAM) { return static_cast<LRESULT>(w) + 1; }
    // A stock brush is shared and needs no deletion. Other kinds get null, and the test checks
    // that the edit does not end up with the black brush.
    HBRUSH OnCtlColor(HDC, HWND, UINT kind) {
        return kind == CTLCOLOR_STATIC ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)) : nullptr;
    }
    void OnSysCommand(UINT command, LPARAM) {
        // The system uses the low four bits itself, so they are masked off before comparing:
        // 0xF063 becomes 0xF060, which is SC_CLOSE.
        sysCommands.push_back(command & 0xFFF0);
        if ((command & 0xFFF0) != 0x10) callDefault();
    }
};

// Posted and not sent: the script runs during initialisation, and the key should wait until the
// modal loop is running.
void postKey(TestDialog& d, int controlId, WPARAM key) {
    PostMessageW(d.window(), kKey, static_cast<WPARAM>(controlId), static_cast<LPARAM>(key));
}

TEST(UiDialog, DataGoesInAtStartAndComesBackOnEnterAwayFromButtons) {
    TemplateBuilder t;
    TestDialog d(t.get());
    d.name = L"初始 \U0001F4BF";
    std::wstring shownAtStart;
    d.script = [&](TestDialog& self) {
        shownAtStart = windowText(self.item(kEdit));
        // Set after the initial exchange, so name can get this text only by being read back.
        SetWindowTextW(self.item(kEdit), L"typed 名字");
        postKey(self, kEdit, VK_RETURN);
    };
    EXPECT_EQ(d.DoModal(), IDOK);
    // If the control had not held the focus, the results of the key below would prove nothing.
    EXPECT_EQ(d.keyFocus, std::vector<bool>{true});
    EXPECT_EQ(shownAtStart, L"初始 \U0001F4BF");
    EXPECT_EQ(d.name, L"typed 名字");
    EXPECT_EQ(d.clicks, 0);
}

TEST(UiDialog, EnterOnAPushButtonClicksItAndEscapeCancelsWithoutReadingBack) {
    TemplateBuilder t;
    TestDialog d(t.get());
    d.name = L"kept";
    d.script = [](TestDialog& self) {
        SetWindowTextW(self.item(kEdit), L"not read back");
        // The keys are handled in this order. The click leaves the dialog open, as OnButton only
        // counts, and Escape then ends it.
        postKey(self, kButton, VK_RETURN);
        postKey(self, kButton, VK_ESCAPE);
    };
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.keyFocus, (std::vector<bool>{true, true}));
    EXPECT_EQ(d.clicks, 1);
    EXPECT_EQ(d.name, L"kept");
}

TEST(UiDialog, CloseRequestsEndThroughCancel) {
    TemplateBuilder t;
    {
        TestDialog d(t.get());
        d.script = [](TestDialog& self) { PostMessageW(self.window(), WM_CLOSE, 0, 0); };
        EXPECT_EQ(d.DoModal(), IDCANCEL);
    }
    {
        // A window-menu command the handler keeps, then one it hands to the default processing.
        TestDialog d(t.get());
        d.script = [](TestDialog& self) {
            PostMessageW(self.window(), WM_SYSCOMMAND, 0x10, 0);
            // Default processing turns SC_CLOSE into WM_CLOSE, which ends the dialog the same way
            // as the block above.
            PostMessageW(self.window(), WM_SYSCOMMAND, SC_CLOSE, 0);
        };
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        EXPECT_EQ(d.sysCommands, (std::vector<UINT>{0x10, SC_CLOSE}));
    }
}

TEST(UiDialog, HandlerResultsReachTheSender) {
    TemplateBuilder t;
    TestDialog d(t.get());
    LRESULT ping = 0, staticBrush = 0, editBrush = 0;
    d.script = [&](TestDialog& self) {
        // Win32 dialog procedures pass most results through DWLP_MSGRESULT but return colour
        // brushes directly, so a plain message and the colour messages test different ways back.
        ping = SendMessageW(self.window(), kPing, 41, 0);
        HDC dc = GetDC(self.window());
        staticBrush = SendMessageW(self.window(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                   reinterpret_cast<LPARAM>(self.item(kStatic)));
        editBrush = SendMessageW(self.window(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                 reinterpret_cast<LPARAM>(self.item(kEdit)));
        ReleaseDC(self.window(), dc);
        // 7 is neither IDOK nor IDCANCEL, so it shows that the value given here is what DoModal
        // returns.
        self.EndDialog(7);
    };
    EXPECT_EQ(d.DoModal(), 7);
    EXPECT_EQ(ping, 42);
    EXPECT_EQ(staticBrush, reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
    EXPECT_NE(editBrush, reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH)));
}

TEST(UiDialog, BoundWrapperSeesItsControlsMessagesFirstUntilTheControlIsGone) {
    TemplateBuilder t;
    TestDialog d(t.get());
    LRESULT length = 0;
    d.script = [&](TestDialog& self) {
        SendMessageW(self.item(kButton), WM_MOUSEMOVE, 0, MAKELPARAM(3, 4));
        SendMessageW(self.item(kButton), WM_MOUSEMOVE, 0, MAKELPARAM(5, 4));
        // Button has 6 characters, and the wrapper adds 1000 to the control's answer. 6 alone
        // would mean the wrapper was bypassed, 1000 alone that the control was not asked.
        length = SendMessageW(self.item(kButton), WM_GETTEXTLENGTH, 0, 0);
        self.EndDialog(IDOK);
    };
    ASSERT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.button.mouseMoves, 2);
    EXPECT_EQ(length, 1000 + 6) << "the control's own answer (\"Button\") came through";
    // The wrapper object outlives its window and has let go of the handle, which is what allows
    // binding it again.
    EXPECT_EQ(d.button.hwnd(), nullptr);

    // The same object binds afresh on the next run.
    d.script = [](TestDialog& self) {
        SendMessageW(self.item(kButton), WM_MOUSEMOVE, 0, 0);
        self.EndDialog(IDOK);
    };
    ASSERT_EQ(d.DoModal(), IDOK);
    // The 2 moves of the first run plus 1 from this one.
    EXPECT_EQ(d.button.mouseMoves, 3);
}

TEST(UiMessageBox, ApplicationNameIsTheProgramFileWithoutExtension) {
    // Tied to the file name of the test program; renaming the executable breaks this and the
    // caption check below.
    EXPECT_EQ(applicationName(), L"qlx_win32_tests");
}

TEST(UiMessageBox, PlainOkGetsTheExclamationIcon) {
    // MB_OK is 0, so a plain OK box is known by its empty button and icon bits. Flags outside
    // those, such as MB_TOPMOST, are kept and do not stop the icon from being added.
    EXPECT_EQ(messageBoxStyle(MB_OK), UINT(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(messageBoxStyle(MB_OK | MB_ICONINFORMATION), UINT(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(messageBoxStyle(MB_OK | MB_ICONSTOP), UINT(MB_OK | MB_ICONSTOP));
    EXPECT_EQ(messageBoxStyle(MB_YESNO), UINT(MB_YESNO));
    EXPECT_EQ(messageBoxStyle(MB_OK | MB_TOPMOST), UINT(MB_OK | MB_TOPMOST | MB_ICONEXCLAMATION));
}

// Answers the first message box of the given thread and says what it showed.
struct BoxSeen {
    std::wstring caption;
    std::wstring text;
    bool exclamationIcon = false;
};

BOOL CALLBACK findDialog(HWND w, LPARAM out) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    // #32770 is the system's dialog class, which message boxes use too. TRUE goes on to the next
    // window; FALSE below stops at the first match.
    if (std::wstring(cls) != L"#32770") return TRUE;
    *reinterpret_cast<HWND*>(out) = w;
    return FALSE;
}

// Runs on a second thread, since messageBox blocks the one that called it. Looks up to 200 times,
// 50 ms apart, so for about 10 seconds; returns 0 once a box was answered and 1 if none appeared.
DWORD WINAPI answerBox(void* param) {
    auto* seen = static_cast<std::pair<DWORD, BoxSeen>*>(param);
    for (int i = 0; i < 200; ++i) {
        HWND box = nullptr;
        // Looks only at windows of the given thread, so boxes of other threads are not answered.
        EnumThreadWindows(seen->first, &findDialog, reinterpret_cast<LPARAM>(&box));
        if (box) {
            seen->second.caption = windowText(box);
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                const LONG style = GetWindowLongW(c, GWL_STYLE);
                // LoadIconW returns the shared system icon, so the handle from the static control
                // can be compared directly. Text is taken only from a child containing "warn",
                // which passes over the button.
                if ((style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(c))
                    seen->second.exclamationIcon |= SendMessageW(c, STM_GETICON, 0, 0) ==
                                                    reinterpret_cast<LRESULT>(LoadIconW(nullptr, IDI_EXCLAMATION));
                else if ((style & SS_TYPEMASK) != SS_ICON && windowText(c).find(L"warn") != std::wstring::npos)
                    seen->second.text = windowText(c);
            }
            // Has the effect of pressing OK. It comes after the fields are filled, because the box
            // and its children go away with it.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return 0;
        }
        Sleep(50);
    }
    return 1;
}

TEST(UiMessageBox, TitledWithTheApplicationName) {
    // The helper writes into this local, so the test waits for the thread before reading it.
    std::pair<DWORD, BoxSeen> seen{GetCurrentThreadId(), {}};
    HANDLE helper = CreateThread(nullptr, 0, &answerBox, &seen, 0, nullptr);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(messageBox(nullptr, L"a warning 警告"), IDOK);
    WaitForSingleObject(helper, 10000);
    // Starts as neither 0 nor 1, so a failed query does not pass for an answered box.
    DWORD code = 2;
    GetExitCodeThread(helper, &code);
    CloseHandle(helper);
    ASSERT_EQ(code, 0u) << "no message box appeared";
    EXPECT_EQ(seen.second.caption, L"qlx_win32_tests");
    EXPECT_EQ(seen.second.text, L"a warning 警告");
    EXPECT_TRUE(seen.second.exclamationIcon);
}

}  // namespace
}  // namespace qlx::ui
