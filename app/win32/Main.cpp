// The main window and its busy ring, drawn with GDI: no anti-aliasing, so no
// pixel is a blend of the disc and the see-through cream.
#include "app/win32/Main.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace fm {
namespace {

constexpr wchar_t kClassName[] = L"TWorkerFrm";
constexpr UINT_PTR kRingTimer = 1;
constexpr UINT kRingInterval = 100;  // ms, CommProgressBar's Interval
constexpr int kClientSize = 76;

// clCream: the window's colour, made see-through by the colour key.
constexpr COLORREF kCream = RGB(255, 251, 240);
// The ring's colours: active (159, 159, 255), inactive silver, transition
// (0, 0, 160); the progress colour (128, 0, 64) is that of a determinate ring,
// which this window never shows.
constexpr COLORREF kActiveSegment = RGB(159, 159, 255);
constexpr COLORREF kInactiveSegment = RGB(192, 192, 192);
constexpr COLORREF kTransitionSegment = RGB(0, 0, 160);

// Image1's opaque white disc, about 62 pixels across.
constexpr RECT kDisc{7, 7, 69, 69};

}  // namespace

TWorkerFrm::TWorkerFrm(Job& job) : job_(job) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = &TWorkerFrm::Procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.hIcon = ::LoadIconW(window_class.hInstance, MAKEINTRESOURCEW(1));
  window_class.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  window_class.lpszClassName = kClassName;
  ::RegisterClassExW(&window_class);

  // poDesktopCenter: the middle of the desktop's work area.
  RECT desktop{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  const int x = (desktop.left + desktop.right - kClientSize) / 2;
  const int y = (desktop.top + desktop.bottom - kClientSize) / 2;
  // An ordinary window in the stacking order (not topmost), so that the
  // dialogs, which it owns, come up above it.
  window_ =
      ::CreateWindowExW(WS_EX_LAYERED, kClassName, L"Frostmark-MU", WS_POPUP, x, y, kClientSize,
                        kClientSize, nullptr, nullptr, window_class.hInstance, this);
  if (window_ == nullptr) throw std::runtime_error("cannot create the main window");
  // TransparentColor: every cream pixel is see-through.
  ::SetLayeredWindowAttributes(window_, kCream, 255, LWA_COLORKEY);
  job_.Start([this] { CloseOnTerminate(); });
}

TWorkerFrm::~TWorkerFrm() {
  // The job's last step is closing this window, so it has ended or is about to;
  // join it before the window it would close goes away.
  job_.Wait();
  if (window_ != nullptr) ::DestroyWindow(window_);
}

void TWorkerFrm::Show() {
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
}

void TWorkerFrm::CloseOnTerminate() {
  worker_done_ = true;
  ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK TWorkerFrm::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TWorkerFrm*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TWorkerFrm*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  return self != nullptr ? self->OnMessage(message, w, l) : ::DefWindowProcW(window, message, w, l);
}

LRESULT TWorkerFrm::OnMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SHOWWINDOW:
      if (w) {
        ::SetTimer(window_, kRingTimer, kRingInterval, nullptr);
      } else {
        ::KillTimer(window_, kRingTimer);
      }
      break;
    case WM_TIMER:
      if (w == kRingTimer) {
        step_ = (step_ + 1) % kSegments;
        ::InvalidateRect(window_, nullptr, FALSE);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT, double-buffered
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC screen = ::BeginPaint(window_, &paint);
      // DoubleBuffered: drawn off screen, then copied in one go.
      const HDC buffer = ::CreateCompatibleDC(screen);
      const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kClientSize, kClientSize);
      const HGDIOBJ old = ::SelectObject(buffer, bitmap);
      Paint(buffer);
      ::BitBlt(screen, 0, 0, kClientSize, kClientSize, buffer, 0, 0, SRCCOPY);
      ::SelectObject(buffer, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(buffer);
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      // PrintWindow and accessibility tools get the same picture.
      Paint(reinterpret_cast<HDC>(w));
      return 0;
    case WM_CLOSE:
      // Closed early, the loop would end while the worker may still wait for a
      // window-thread job, and the program could never finish.
      if (worker_done_) {
        ::KillTimer(window_, kRingTimer);
        ::ShowWindow(window_, SW_HIDE);
        ::PostQuitMessage(0);
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, w, l);
}

void TWorkerFrm::Paint(HDC dc) const {
  const RECT all{0, 0, kClientSize, kClientSize};
  const HBRUSH cream = ::CreateSolidBrush(kCream);
  ::FillRect(dc, &all, cream);
  ::DeleteObject(cream);

  const HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  const HGDIOBJ old_brush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  // Image1: the white disc (the pen-less ellipse leaves out its right and
  // bottom edge, hence the pixel more).
  ::Ellipse(dc, kDisc.left, kDisc.top, kDisc.right + 1, kDisc.bottom + 1);

  // CommProgressBar at 8,8, 60 x 60: segments around the disc's middle, the
  // active one running round with a transition segment behind it.
  ::SetGraphicsMode(dc, GM_ADVANCED);
  for (int i = 0; i < kSegments; ++i) {
    COLORREF colour = kInactiveSegment;
    if (i == step_) colour = kActiveSegment;
    if (i == (step_ + kSegments - 1) % kSegments) colour = kTransitionSegment;
    const double angle = 2 * std::numbers::pi * i / kSegments;
    const auto c = static_cast<FLOAT>(std::cos(angle));
    const auto s = static_cast<FLOAT>(std::sin(angle));
    const XFORM turn{c, s, -s, c, 38.0F, 38.0F};
    ::SetWorldTransform(dc, &turn);
    const HBRUSH brush = ::CreateSolidBrush(colour);
    ::SelectObject(dc, brush);
    ::RoundRect(dc, -3, -27, 4, -14, 5, 5);
    ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    ::DeleteObject(brush);
  }
  ::ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  ::SetGraphicsMode(dc, GM_COMPATIBLE);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
}

}  // namespace fm
