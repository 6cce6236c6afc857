/*
 * Loads an image from a file, a resource or memory into one OLE picture, then draws it or hands
 * out its bitmap. Both Load forms collect the bytes and pass them to LoadFromBuffer, which creates
 * the picture from a stream. Loading drops the old picture first, so a failed load leaves the
 * object empty; sizes are then 0 and drawing returns false. The object holds one reference to the
 * picture, which UnLoad releases.
 */
#include "ui/Picture.h"
#include "frame/UniqueHandle.h"

namespace {

struct GlobalMemory {
    using Type = HGLOBAL;
    static Type Empty() noexcept { return nullptr; }
    static bool IsFailure(Type h) noexcept { return h == nullptr; }
    static void Close(Type h) noexcept { ::GlobalFree(h); }
};

int ToPixels(long himetric, HDC dc, int axis) {
    // HIMETRIC units are hundredths of a millimetre, 2540 to the inch: 5080 units at 96 dots per
    // inch give 192 pixels. MulDiv rounds and keeps the product in 64 bits.
    return ::MulDiv(static_cast<int>(himetric), ::GetDeviceCaps(dc, axis), 2540);
}

// A copy of a bitmap as a device-independent section: it outlives the picture it came from.
HBITMAP CopyBitmap(HBITMAP source) {
    return source ? static_cast<HBITMAP>(::CopyImage(source, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)) : nullptr;
}

}

CPicture::CPicture() : m_picture(nullptr) {}

CPicture::CPicture(LPCTSTR path) : m_picture(nullptr) { Load(path); }

CPicture::~CPicture() { UnLoad(); }

void CPicture::UnLoad() {
    if (m_picture) m_picture->Release();
    // The null pointer makes a repeated call harmless; Load relies on that, since LoadFromBuffer
    // unloads again.
    m_picture = nullptr;
}

bool CPicture::Load(LPCTSTR path) {
    UnLoad();
    if (!path) return false;
    CKernelHandle file(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    // LoadFromBuffer takes an int length, so a larger file is refused before the casts below could
    // cut its size.
    if (!::GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF) return false;
    // The nothrow form turns a lack of memory into a false result instead of an exception.
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[static_cast<size_t>(size.QuadPart)]);
    if (!bytes) return false;
    DWORD read = 0;
    if (!::ReadFile(file.Get(), bytes.get(), static_cast<DWORD>(size.QuadPart), &read, nullptr) ||
        read != static_cast<DWORD>(size.QuadPart))
        return false;
    return LoadFromBuffer(bytes.get(), static_cast<int>(read));
}

// Called twice: with a null buffer it only reports the size in length, then length is the buffer's
// capacity on entry and the copied size on return. On failure length is left unchanged.
bool CPicture::GetResource(LPCTSTR name, LPCTSTR type, void* buffer, int& length) {
    // Null means the module of the process's executable, so resources of a DLL are not found.
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC res = ::FindResourceW(module, name, type);
    if (!res) return false;
    HGLOBAL data = ::LoadResource(module, res);
    if (!data) return false;
    const void* bytes = ::LockResource(data);
    if (!bytes) return false;
    int size = static_cast<int>(::SizeofResource(module, res));
    if (!buffer) {
        length = size;
        return true;
    }
    if (length < size) return false;
    memcpy(buffer, bytes, static_cast<size_t>(size));
    length = size;
    return true;
}

bool CPicture::Load(LPCTSTR resourceType, LPCTSTR resourceName) {
    UnLoad();
    int length = 0;
    // Load takes the type first, GetResource the name first.
    if (!GetResource(resourceName, resourceType, nullptr, length) || length <= 0) return false;
    std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[static_cast<size_t>(length)]);
    if (!bytes || !GetResource(resourceName, resourceType, bytes.get(), length)) return false;
    return LoadFromBuffer(bytes.get(), length);
}

bool CPicture::LoadFromBuffer(const BYTE* bytes, int length) {
    UnLoad();
    if (!bytes || length <= 0) return false;
    // A stream on global memory needs a movable block. The bytes are copied, so the caller may
    // free its own after the call.
    CUniqueHandle<GlobalMemory> block(::GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(length)));
    if (!block) return false;
    void* p = ::GlobalLock(block.Get());
    if (!p) return false;
    memcpy(p, bytes, static_cast<size_t>(length));
    ::GlobalUnlock(block.Get());
    // The stream frees the block when it is released.
    CComPtr<IStream> stream;
    if (FAILED(::CreateStreamOnHGlobal(block.Get(), TRUE, stream.Put()))) return false;
    // The block changes owner only once the stream exists: before that the handle must free it,
    // and afterwards a second owner would free it twice.
    block.Release();
    IPicture* picture = nullptr;
    HRESULT hr = ::OleLoadPicture(stream.Get(), length, FALSE, IID_IPicture, reinterpret_cast<void**>(&picture));
    if (FAILED(hr) || !picture) return false;
    // Takes over the reference OleLoadPicture returned, so there is no AddRef.
    m_picture = picture;
    return true;
}

// In HIMETRIC units, not pixels; PixelSize converts.
long CPicture::Width() const {
    OLE_XSIZE_HIMETRIC w = 0;
    if (!m_picture || FAILED(m_picture->get_Width(&w))) return 0;
    return w;
}

long CPicture::Height() const {
    OLE_YSIZE_HIMETRIC h = 0;
    if (!m_picture || FAILED(m_picture->get_Height(&h))) return 0;
    return h;
}

CSize CPicture::PixelSize(HDC dc) const {
    return CSize(ToPixels(Width(), dc, LOGPIXELSX), ToPixels(Height(), dc, LOGPIXELSY));
}

CSize CPicture::GetSize(CDC* dc) const {
    if (!m_picture || !dc) return CSize(0, 0);
    // Resolution is read from the attribute DC, while Draw sends output to m_hDC; the two can
    // differ in a CDC.
    return PixelSize(dc->m_hAttribDC);
}

bool CPicture::Draw(CDC* dc, int x, int y, int width, int height) const {
    if (!m_picture || !dc) return false;
    long w = Width(), h = Height();
    // Source from the bottom with a negative height: the picture comes out upright.
    return SUCCEEDED(m_picture->Render(dc->m_hDC, x, y, width, height, 0, h, w, -h, nullptr));
}

bool CPicture::Draw(CDC* dc, CPoint point, CSize size) const { return Draw(dc, point.x, point.y, size.cx, size.cy); }

bool CPicture::Draw(CDC* dc, CPoint point) const {
    if (!m_picture || !dc) return false;
    return Draw(dc, point, PixelSize(dc->m_hAttribDC));
}

bool CPicture::Draw(CDC* dc) const { return Draw(dc, CPoint(0, 0)); }

bool CPicture::Draw(CDC* dc, CPoint point, double scale) const {
    if (!m_picture || !dc) return false;
    CSize size = PixelSize(dc->m_hAttribDC);
    // The casts cut the fraction: 33 pixels at scale 0.5 become 16.
    return Draw(dc, point.x, point.y, static_cast<int>(size.cx * scale), static_cast<int>(scale * size.cy));
}

bool CPicture::Draw(CDC* dc, double scale) const { return Draw(dc, CPoint(0, 0), scale); }

bool CPicture::Draw(CDC* dc, COLORREF background) const {
    if (!m_picture || !dc) return false;
    CSize size = PixelSize(dc->m_hAttribDC);
    dc->FillSolidRect(0, 0, size.cx, size.cy, background);
    HBITMAP bitmap = GetHandle();
    // An icon or metafile has no bitmap handle: the background alone is painted and the result is
    // still true.
    if (!bitmap) return true;
    CDC source;
    if (!source.CreateCompatibleDC(dc)) return true;
    // Declared after source, so it is destroyed first. The bitmap still belongs to the picture.
    frame::SelectGuard keep(source.m_hDC, bitmap);
    BITMAP bm{};
    ::GetObjectW(bitmap, sizeof(bm), &bm);
    dc->BitBlt(0, 0, bm.bmWidth, bm.bmHeight, &source, 0, 0, SRCCOPY);
    return true;
}

// The handle stays the picture's own: callers must not delete it or use it after UnLoad.
HBITMAP CPicture::GetHandle() const {
    if (!m_picture) return nullptr;
    short type = PICTYPE_NONE;
    if (FAILED(m_picture->get_Type(&type)) || type != PICTYPE_BITMAP) return nullptr;
    OLE_HANDLE handle = 0;
    if (FAILED(m_picture->get_Handle(&handle))) return nullptr;
    return reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
}

// The pointer returned is never null; without a bitmap to copy, the CBitmap has nothing attached.
std::unique_ptr<CBitmap> CPicture::GetBitmap() const {
    auto bitmap = std::make_unique<CBitmap>();
    if (HBITMAP copy = CopyBitmap(GetHandle())) bitmap->Attach(copy);
    return bitmap;
}

std::unique_ptr<CBitmap> CPicture::GetBitmap(LPCTSTR path) {
    CPicture picture(path);
    return picture.GetBitmap();
}
