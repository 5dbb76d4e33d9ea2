// FIXME: placeholder until the X11 reader and writer land.
#include "PasteboardX11.h"

namespace tz {

PasteboardX11::PasteboardX11() = default;
PasteboardX11::~PasteboardX11() = default;
QString PasteboardX11::name() const { return generalName(); }
qint64 PasteboardX11::changeCount() const { return m_changeCount.load(); }
std::optional<std::vector<PasteboardItem>> PasteboardX11::items() const { return std::nullopt; }
bool PasteboardX11::write(const std::vector<PasteboardItem>&) { return false; }
void PasteboardX11::setReadTimeout(std::chrono::milliseconds timeout) { m_readTimeoutMs = timeout.count(); }

}  // namespace tz
