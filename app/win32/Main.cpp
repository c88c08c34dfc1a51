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
constexpr int kClientSize = BusyRing::kWindowSize;

COLORREF Colour(RingColour colour) { return RGB(colour.red, colour.green, colour.blue); }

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
  ::SetLayeredWindowAttributes(window_, Colour(BusyRing::kCream), 255, LWA_COLORKEY);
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
        ::SetTimer(window_, kRingTimer, BusyRing::kStepInterval, nullptr);
      } else {
        ::KillTimer(window_, kRingTimer);
      }
      break;
    case WM_TIMER:
      if (w == kRingTimer) {
        ring_.Advance();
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
  const HBRUSH cream = ::CreateSolidBrush(Colour(BusyRing::kCream));
  ::FillRect(dc, &all, cream);
  ::DeleteObject(cream);

  // A pen-less shape leaves out its right and bottom edge: each is drawn a
  // pixel wider and taller.
  const HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  const HBRUSH white = ::CreateSolidBrush(Colour(BusyRing::kDiscColour));
  const HGDIOBJ old_brush = ::SelectObject(dc, white);
  constexpr RingBox kDisc = BusyRing::kDisc;
  ::Ellipse(dc, kDisc.left, kDisc.top, kDisc.left + kDisc.width + 1, kDisc.top + kDisc.height + 1);

  // CommProgressBar at 8,8, 60 x 60: segments around the disc's middle.
  ::SetGraphicsMode(dc, GM_ADVANCED);
  constexpr RingBox kBar = BusyRing::kSegmentBox;
  constexpr int kCorner = static_cast<int>(2 * BusyRing::kSegmentCornerRadius);
  for (int i = 0; i < BusyRing::kSegments; ++i) {
    const double angle = BusyRing::SegmentAngle(i) * std::numbers::pi / 180;
    const auto c = static_cast<FLOAT>(std::cos(angle));
    const auto s = static_cast<FLOAT>(std::sin(angle));
    const XFORM turn{c, s, -s, c, BusyRing::kCentreX, BusyRing::kCentreY};
    ::SetWorldTransform(dc, &turn);
    const HBRUSH brush = ::CreateSolidBrush(Colour(ring_.SegmentColour(i)));
    ::SelectObject(dc, brush);
    ::RoundRect(dc, kBar.left, kBar.top, kBar.left + kBar.width + 1, kBar.top + kBar.height + 1,
                kCorner, kCorner);
    ::SelectObject(dc, white);
    ::DeleteObject(brush);
  }
  ::ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
  ::SetGraphicsMode(dc, GM_COMPATIBLE);
  ::SelectObject(dc, old_brush);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(white);
}

}  // namespace fm
