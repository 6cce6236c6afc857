# The README's two commands, and the steps behind them.
BUILD ?= build
ARCHS ?= x86_64 i686

.PHONY: test demo setup build clean

setup:
	@scripts/setup.sh

build: setup
	@scripts/build.sh $(BUILD) $(ARCHS)

test: build
	@scripts/test.sh $(BUILD) $(ARCHS)

demo: setup
	@scripts/demo.sh $(BUILD)

clean:
	rm -rf $(BUILD)
