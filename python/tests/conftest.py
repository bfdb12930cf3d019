"""What every test of the module shares: the texts in Japanese (as kadenzo-cli --lang ja prints
them) unless a test chooses, and the module's own folder of songs."""

import os
import pathlib

import pytest

import kadenzo

EXAMPLES = pathlib.Path(os.environ["KADENZO_EXAMPLES"])


@pytest.fixture(autouse=True)
def japanese_texts():
    kadenzo.set_language("ja")
    yield
    kadenzo.set_language("auto")
