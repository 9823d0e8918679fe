/*
 * Copies the window's pixels from the screen into a GDI bitmap and has WIC encode that as a PNG
 * file. Small owner types give back each handle and interface at the end of the scope, so
 * SaveWindowPng can return from any failed step with a text that tells what failed.
 */
#include "sim/app/screenshot.h"

#include <wincodec.h>

#include <memory>
#include <utility>

namespace {

// Owner of one COM interface pointer.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  // For a creating call to fill, once per owner: a second fill would overwrite the first pointer
  // without releasing it.
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

struct ScreenDc {
  HDC dc = GetDC(nullptr);
  ~ScreenDc() {
    if (dc) ReleaseDC(nullptr, dc);
  }
};

struct MemoryDc {
  HDC dc;
  explicit MemoryDc(HDC like) : dc(CreateCompatibleDC(like)) {}
  ~MemoryDc() {
    if (dc) DeleteDC(dc);
  }
};

struct Bitmap {
  HBITMAP h;
  ~Bitmap() {
    if (h) DeleteObject(h);
  }
};

struct ComApartment {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  ~ComApartment() {
    // S_FALSE, the answer on a thread already initialized, counts as success too and needs its own
    // CoUninitialize.
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

std::string Failed(const char* step, HRESULT hr) {
  char s[96];
  wsprintfA(s, "%s failed (0x%08lx)", step, static_cast<unsigned long>(hr));
  return s;
}

}  // namespace

std::string SaveWindowPng(HWND window, const std::wstring& path) {
  RECT r;
  if (!GetWindowRect(window, &r)) return "no window to capture";
  const int w = r.right - r.left, h = r.bottom - r.top;
  ScreenDc screen;
  MemoryDc mem(screen.dc);
  Bitmap bmp{CreateCompatibleBitmap(screen.dc, w, h)};
  if (!screen.dc || !mem.dc || !bmp.h) return "no device context for the capture";
  HGDIOBJ old = SelectObject(mem.dc, bmp.h);
  const BOOL copied = BitBlt(mem.dc, 0, 0, w, h, screen.dc, r.left, r.top, SRCCOPY);
  // bmp is destroyed before mem, and a bitmap must not be deleted while it is still selected into
  // a device context.
  SelectObject(mem.dc, old);
  if (!copied) return "BitBlt failed";

  // Declared ahead of the interface owners, so it is destroyed after them: their Release calls
  // must come before CoUninitialize.
  ComApartment com;
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(factory.Out()));
  if (FAILED(hr)) return Failed("CoCreateInstance(WICImagingFactory)", hr);
  ComPtr<IWICBitmap> source;
  hr = factory->CreateBitmapFromHBITMAP(bmp.h, nullptr, WICBitmapIgnoreAlpha, source.Out());
  if (FAILED(hr)) return Failed("CreateBitmapFromHBITMAP", hr);
  ComPtr<IWICStream> stream;
  hr = factory->CreateStream(stream.Out());
  // This creates the file, so a failure further down can leave an unfinished one; TakePictures
  // deletes it.
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
  if (FAILED(hr)) return Failed("opening the PNG file", hr);
  ComPtr<IWICBitmapEncoder> encoder;
  hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out());
  // From here each step runs only while hr is good, so the last line reports the first failure.
  if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  ComPtr<IWICBitmapFrameEncode> frame;
  if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(frame.Out(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
  if (SUCCEEDED(hr)) hr = frame->SetSize(w, h);
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
  if (SUCCEEDED(hr)) hr = frame->WriteSource(source.get(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Commit();
  // The frame is committed before the encoder, whose own Commit completes the file.
  if (SUCCEEDED(hr)) hr = encoder->Commit();
  return FAILED(hr) ? Failed("PNG encoding", hr) : std::string();
}
