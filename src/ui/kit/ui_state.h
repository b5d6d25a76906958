#pragma once

#include <QFont>
#include <QMargins>
#include <QObject>
#include <QString>

#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"

// The interface's chosen theme and zoom, kept in the settings ("themeID",
// "interfaceZoom.v2") and observed by every kit widget. Main thread only.
//
// Every design size goes through z(): a size of n design points is z(n) logical pixels.
class UIState : public QObject {
    Q_OBJECT

public:
    static constexpr double minZoom = 0.85;
    static constexpr double maxZoom = 2.0;
    static constexpr double defaultZoom = 1.0;
    static inline const char* const zoomKey = "interfaceZoom.v2";
    static inline const char* const themeKey = "themeID";
    static inline const char* const defaultThemeID = "neon";

    enum class ControlSize { regular, large };

    // Reads theme and zoom from the settings: the stored theme id as it is (none gives
    // "neon"), a zoom that is missing, not finite or outside minZoom…maxZoom gives 1.0.
    // Removes the older "zoom" key and writes the zoom back.
    explicit UIState(QObject* parent = nullptr);
    ~UIState() override;

    // The instance the kit's widgets follow: the one installed with setShared(), else
    // one created on first use and owned by the application.
    static UIState& shared();
    // Makes `state` the shared instance (nullptr forgets it); the owner keeps it alive.
    static void setShared(UIState* state);

    const QString& themeID() const { return themeID_; }
    // Any text is kept (and stored); theme() falls back to "neon" for an unknown id.
    void setThemeID(const QString& id);
    const Theme& theme() const;

    double zoom() const { return zoom_; }
    // Clamped to minZoom…maxZoom, stored and announced, also when it does not change.
    // A value that is not a number is ignored.
    void setZoom(double zoom);
    void zoomIn();      // next tenth up, at most maxZoom
    void zoomOut();     // next tenth down, at least minZoom
    void actualSize();  // 1.0
    // "100%": the zoom as a whole percentage, halves away from zero.
    QString zoomLabel() const;
    ControlSize controlSize() const { return zoom_ > 1.45 ? ControlSize::large : ControlSize::regular; }

    // n design points at the current zoom, as a real number and rounded.
    double z(double n) const { return n * zoom_; }
    int zi(double n) const;
    // Zoomed margins (left, top, right, bottom), each rounded.
    QMargins pad(double left, double top, double right, double bottom) const;
    QMargins pad(double all) const { return pad(all, all, all, all); }
    // The interface font at `px` design points times the zoom.
    QFont font(double px, kit::Weight weight = kit::Weight::regular, kit::Design design = kit::Design::standard) const;

signals:
    void themeChanged();
    void zoomChanged();

private:
    void storeZoom();

    QString themeID_;
    double zoom_ = defaultZoom;
};
