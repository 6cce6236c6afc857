#pragma once
// A picture of any format the system's OLE picture loader reads (BMP, GIF, JPEG, ICO), loaded from
// a file, a resource or a buffer, drawn into a DC or handed out as a bitmap.
#include "frame/Frame.h"
#include <memory>
#include <olectl.h>

class CPicture : public CObject {
public:
    CPicture();
    // A failed load leaves the picture empty.
    explicit CPicture(LPCTSTR path);
    ~CPicture() override;

    // Each load releases the picture held first, so a failed reload leaves the object empty.
    bool Load(LPCTSTR path);
    // A resource of the program's main module.
    bool Load(LPCTSTR resourceType, LPCTSTR resourceName);
    bool LoadFromBuffer(const BYTE* bytes, int length);
    // Without a buffer stores the resource's size in length; with one copies the resource when
    // length is at least its size.
    static bool GetResource(LPCTSTR name, LPCTSTR type, void* buffer, int& length);
    void UnLoad();
    bool IsLoaded() const { return m_picture != nullptr; }

    // Every draw answers false, drawing nothing, when no picture is loaded.
    bool Draw(CDC* dc) const;                                   // natural size at (0,0)
    bool Draw(CDC* dc, CPoint point) const;                     // natural size at the point
    bool Draw(CDC* dc, CPoint point, CSize size) const;         // stretched to the size
    bool Draw(CDC* dc, double scale) const;                     // natural size times the scale
    bool Draw(CDC* dc, CPoint point, double scale) const;
    bool Draw(CDC* dc, int x, int y, int width, int height) const;
    // The picture's rectangle at (0,0) filled with the colour, then the bitmap copied over it.
    bool Draw(CDC* dc, COLORREF background) const;

    // Size in the DC's pixels; (0,0) when empty.
    CSize GetSize(CDC* dc) const;
    // The picture's own handle (it stays the picture's); null when empty or not a bitmap.
    HBITMAP GetHandle() const;
    // HIMETRIC units (0.01 mm); 0 when empty.
    long Width() const;
    long Height() const;

    // A copy of the picture's bitmap that belongs to the caller; a bitmap object without a handle
    // when the picture is empty or holds no bitmap.
    std::unique_ptr<CBitmap> GetBitmap() const;
    static std::unique_ptr<CBitmap> GetBitmap(LPCTSTR path);

private:
    CSize PixelSize(HDC dc) const;
    IPicture* m_picture;
};
