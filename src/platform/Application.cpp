#include "Application.h"

#include <QGuiApplication>

#include <atomic>

namespace tz::Application {
namespace {
std::atomic<ActivationPolicy> policy{ActivationPolicy::Regular};
}

ActivationPolicy activationPolicy() { return policy.load(); }

void setActivationPolicy(ActivationPolicy value) { policy.store(value); }

bool isActive()
{
    return QGuiApplication::instance() && QGuiApplication::applicationState() == Qt::ApplicationActive;
}

}  // namespace tz::Application
