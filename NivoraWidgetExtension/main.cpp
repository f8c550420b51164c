// The widget extension's entry: hands control to the widget-bundle runner with the bundle.
#include "NivoraWidgetExtension/NivoraWidgetBundle.h"
#include "platform/net/HTTPClient.h"
#include "platform/widgetkit/WidgetBundleRunner.h"

int main(int argc, char** argv) {
  return platform::runWidgetBundle(
      nivora::NivoraWidgetBundle{platform::HTTPClient::sharedOnFirstUse()}, argc, argv);
}
